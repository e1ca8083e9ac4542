/*
 * Drives two kinds of stream through their calls and records in local variables what the signals
 * bring. add, addError and close only queue events; waitUntil then runs the event loop until they
 * are out, so the tests check the state right after the calls and again after delivery. The signal
 * lambdas refer to those locals, so a test must not return while its stream can still emit.
 */
#include "cast/core/device_list_stream.h"
#include "cast/utils/mdns_service_stream.h"
#include "test_helpers.h"

#include <QPointer>
#include <QtTest>

// The engine's event streams: queued delivery in order, the end, ignored late adds,
// a stream that outlives its producer until its events are out, and cancelling a browse.
class TestEventStream : public QObject
{
    Q_OBJECT

private slots:
    void deliversInOrderFromTheEventLoopAndIgnoresLateAdds()
    {
        auto stream = std::make_shared<DeviceListStream>();
        QStringList log;
        connect(stream.get(), &DeviceListStream::devicesChanged, this,
                [&](const CastDeviceList &d) { log << QStringLiteral("devices:%1").arg(d.size()); });
        connect(stream.get(), &DeviceListStream::errorOccurred, this, [&](const QString &m) { log << "error:" + m; });
        connect(stream.get(), &DeviceListStream::finished, this, [&] { log << QStringLiteral("finished"); });

        const CastDevice device("a", "A", CastProtocol::chromecast, QHostAddress("127.0.0.1"), 8009);
        // An empty list is an event too and must appear as devices:0.
        stream->add({});
        stream->addError("lost");
        stream->add({device});
        stream->close();
        stream->close();
        // Two devices, so a late add that slipped through would show up as devices:2, unlike the
        // valid ones.
        stream->add({device, device});
        stream->addError("late");
        QVERIFY(stream->isClosed());
        QVERIFY(log.isEmpty()); // nothing is delivered while the producer is still adding
        QVERIFY(!stream->isFinished());

        QVERIFY(waitUntil([&] { return stream->isFinished(); }, 5000));
        // One more pass of the loop brings out a second finished signal or a late event, if one
        // was queued.
        QCoreApplication::processEvents();
        QCOMPARE(log, (QStringList{"devices:0", "error:lost", "devices:1", "finished"}));
    }

    void outlivesItsProducerUntilEverythingIsDelivered()
    {
        auto stream = std::make_shared<MdnsServiceStream>();
        // QPointer doesn't keep the stream alive and turns null when it is destroyed. That shows
        // both that the stream survives the reset below and that it is deleted in the end.
        QPointer<MdnsServiceStream> watch(stream.get());
        QStringList names;
        connect(stream.get(), &MdnsServiceStream::serviceFound, this, [&](const MdnsServiceInfo &i) { names << i.name; });
        bool finished = false;
        connect(stream.get(), &MdnsServiceStream::finished, this, [&] { finished = true; });
        stream->add({"One._googlecast._tcp.local", "127.0.0.1", 8009, {}});
        stream->close();
        stream.reset(); // the producer lets go before the events are out

        QVERIFY(watch);
        QVERIFY(waitUntil([&] { return finished; }, 5000));
        QCOMPARE(names, QStringList{"One._googlecast._tcp.local"});
        QVERIFY(waitUntil([&] { return watch.isNull(); }, 5000));
    }

    void cancelStopsNewEventsButNotTheEnd()
    {
        auto stream = std::make_shared<MdnsServiceStream>();
        int found = 0;
        int cancelRequests = 0;
        connect(stream.get(), &MdnsServiceStream::serviceFound, this, [&] { ++found; });
        connect(stream.get(), &MdnsServiceStream::cancelRequested, this, [&] { ++cancelRequests; });
        stream->cancel();
        stream->cancel();
        QVERIFY(stream->isCancelled());
        QCOMPARE(cancelRequests, 1); // told at once, and once
        stream->add({"Late._airplay._tcp.local", "127.0.0.1", 7000, {}});
        stream->close();
        // After a cancel, the producer's close must still bring the stream to its end.
        QVERIFY(waitUntil([&] { return stream->isFinished(); }, 5000));
        QCoreApplication::processEvents();
        QCOMPARE(found, 0);
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestEventStream test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_event_stream.moc"
