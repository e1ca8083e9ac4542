/*
 * Drives the picture-in-picture helper through its method channel, as the platform side would, and
 * checks its notifier, log and replies. The channel registry and the helper's state are shared by
 * the whole process, so what one slot sets is still there in the next. Slots run in the order they
 * are declared, which the first one relies on.
 */
#include "core/platform/method_channel.h"
#include "core/utils/pip_helper.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest>

class TestPipHelper : public QObject
{
    Q_OBJECT
    MethodCallResult send(const QString &method, const QVariant &arg)
    {
        return MethodChannelRegistry::instance().invokeNow(PipHelper::kChannel, method, arg);
    }

private slots:
    void notifiesOnChangesOnly()
    {
        // Holds only before any initialize() call, so this slot has to stay first.
        QVERIFY(!MethodChannelRegistry::instance().hasHandler(PipHelper::kChannel));
        PipHelper::initialize();
        PipHelper::initialize();
        QVERIFY(PipHelper::isInitialized());
        QSignalSpy spy(PipHelper::isInPipNotifier(), &ObservableBool::valueChanged);
        LogCapture log;
        QVERIFY(send("onPiPModeChanged", true).isSuccess());
        QVERIFY(send("onPiPModeChanged", true).isSuccess());
        // The repeated true is logged again but signals nothing: three calls give three log lines
        // and two signals.
        QCOMPARE(spy.count(), 1);
        QVERIFY(send("onPiPModeChanged", false).isSuccess());
        QCOMPARE(spy.count(), 2);
        QCOMPARE(log.lines(), (QStringList{"[PipHelper] PiP Mode Changed: true", "[PipHelper] PiP Mode Changed: true",
                                           "[PipHelper] PiP Mode Changed: false"}));
    }
    void badArgumentIsAnErrorAndKeepsValue()
    {
        PipHelper::initialize();
        send("onPiPModeChanged", true);
        const auto r = send("onPiPModeChanged", QStringLiteral("yes"));
        QCOMPARE(r.kind, MethodCallResult::Kind::Error);
        QVERIFY(PipHelper::isInPipNotifier()->value());
        QVERIFY(send("somethingElse", 1).isSuccess()); // other methods: no effect, success
        // Puts the shared value back to false for whatever runs next.
        send("onPiPModeChanged", false);
    }
    void noHardwareId()
    {
        // Starts filled, so the empty result below proves that the call assigned it.
        std::optional<QString> id = QStringLiteral("x");
        bool done = false;
        // The references are parameters, not captures: the lambda object dies with this statement,
        // while parameters live in the coroutine's frame.
        [](std::optional<QString> &out, bool &flag) -> QCoro::Task<> {
            out = co_await PipHelper::getHardwareDeviceId();
            co_await PipHelper::setVideoPlaying();
            flag = true;
        }(id, done);
        QVERIFY(waitUntil([&] { return done; }));
        QVERIFY(!id.has_value());
    }
};

QTEST_GUILESS_MAIN(TestPipHelper)
#include "tst_pip_helper.moc"
