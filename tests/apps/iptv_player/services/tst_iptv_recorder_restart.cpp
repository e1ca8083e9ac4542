// A recording of a live HLS channel stopped and at once started again, against ffmpeg
// encoding in real time with a sliding, self-deleting window: the new recording starts at
// the newest segment of the playlist as it is now, nothing the source has deleted is asked
// for, both files are whole MPEG-TS, and no network reply is ended twice.
#include "apps/iptv_player/services/iptv_recorder.h"
#include "core/preferences.h"
#include "recording_fixtures.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QtTest>

class TestIptvRecorderRestart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    qint64 m_clock = 1700000000000;

    enum StopPoint { SegmentOnItsWay, PlaylistOnItsWay, RightAfterAWrite };

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The file holds the first of the segments its recording asked for (`requests`), all but at
    // most the last one (which may have been on its way when the recording stopped), and at least two.
    static void checkFileHoldsItsSegments(const QString &file, const LiveHlsSource &live, const QList<int> &requests)
    {
        const QByteArray bytes = readFile(file);
        QByteArray expected;
        int whole = 0;
        for (int i = 0; i < requests.size() && expected.size() < bytes.size(); ++i) {
            expected += live.servedBytes.value(live.segmentRequests[requests[i]]);
            ++whole;
        }
        QVERIFY2(expected == bytes, qPrintable(file));
        QVERIFY2(whole >= 2 && whole >= requests.size() - 1,
                 qPrintable(QStringLiteral("%1 of %2").arg(whole).arg(requests.size())));
        // A recording asks for the segment after the one it asked for before.
        for (int i = 1; i < requests.size(); ++i)
            QCOMPARE(LiveHlsSource::number(live.segmentRequests[requests[i]]),
                     LiveHlsSource::number(live.segmentRequests[requests[i - 1]]) + 1);
        QString why;
        QVERIFY2(ffprobeSaysMpegTs(file, nullptr, &why), qPrintable(why));
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_clock = 1700000000000;
        Preferences::resetInstance(m_home->path() + "/prefs.json");
    }
    void cleanup() { Preferences::resetInstance(); }

    void stopThenStartAtOnce_data()
    {
        QTest::addColumn<int>("stopPoint");
        QTest::newRow("stopped while a segment is on its way") << int(SegmentOnItsWay);
        QTest::newRow("stopped while the playlist is on its way") << int(PlaylistOnItsWay);
        QTest::newRow("stopped right after a segment was written") << int(RightAfterAWrite);
    }
    void stopThenStartAtOnce()
    {
        QFETCH(int, stopPoint);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once")));

        LiveHlsSource live;
        QVERIFY(live.isListening());
        live.segmentBodyDelayMs = stopPoint == SegmentOnItsWay ? 400 : 0;
        live.playlistBodyDelayMs = stopPoint == PlaylistOnItsWay ? 300 : 0;
        QVERIFY(live.start(60, 3));
        QVERIFY(waitUntil([&] { return live.listedNow().size() >= 3; }, 60000));

        IptvRecorderSettings settings;
        settings.documentsDir = m_home->path() + "/Documents";
        settings.nowMs = [this] { return m_clock++; };
        settings.hlsPollIntervalMs = 300;
        IptvRecorder recorder(settings);
        LogCapture logs;
        const auto written = [&] { return logs.lines().filter("Segment downloaded successfully").size(); };
        // Segment requests made, as the recorder logs each just before sending it.
        const auto requested = [&] { return logs.lines().filter("Downloading segment: ").size(); };
        // The two recordings record the same stream under two addresses, to tell their requests apart.
        const auto start = [&](const QString &folder) {
            return QCoro::waitFor(recorder.startRecording("Vivo", live.url(folder).toString()));
        };

        QVERIFY(start("first"));
        QVERIFY(waitUntil([&] { return written() >= 2; }, 60000));
        if (stopPoint == SegmentOnItsWay) {
            // Its headers are in, its body is held back.
            const int asked = live.segmentRequests.size();
            QVERIFY(waitUntil([&] { return live.segmentRequests.size() > asked; }, 60000));
        } else if (stopPoint == PlaylistOnItsWay) {
            const int asked = live.playlistRequests;
            QVERIFY(waitUntil([&] { return live.playlistRequests > asked; }, 60000));
        }
        recorder.stopRecording();
        const int writtenByFirst = written();
        QVERIFY(start("second"));
        QVERIFY(waitUntil([&] { return written() >= writtenByFirst + 3; }, 60000));
        recorder.stopRecording();
        const int requestedByBoth = requested();
        // Replies still on their way (the stopped recordings') end meanwhile; nothing more is asked for.
        QTest::qWait(1000);
        QCOMPARE(requested(), requestedByBoth);

        QVERIFY2(live.notFound.isEmpty(), qPrintable(live.notFound.join(QLatin1Char(' '))));
        const QList<int> first = live.requestsUnder("first");
        const QList<int> second = live.requestsUnder("second");
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(first.last() < second.first());
        // The second recording starts at the live edge: the newest segment of the playlist it read.
        QCOMPARE(live.segmentRequests[second.first()], live.listedAtRequest[second.first()].last());

        QStringList files = recorder.getRecordings();
        files.sort();
        QCOMPARE(files.size(), 2);
        checkFileHoldsItsSegments(files[0], live, first);
        checkFileHoldsItsSegments(files[1], live, second);
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvRecorderRestart t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_iptv_recorder_restart.moc"
