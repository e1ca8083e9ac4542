// A wait for a stated time-out never ends before that time, in real time: the Chromecast connect's
// 15 s wait for the launch report (a CompletionSignal) and the coroutine wait under every fetch
// deadline (a SignalWake).
//
// Qt's default coarse timer may round a deadline to a whole second of its clock when that is
// within 5 % of the interval: a 15 s wait whose deadline falls at the half second ends half a
// second early. The waits here start at the half second, where that shows every time.
#include "../common/task_runner.h"
#include "cast/utils/completion_signal.h"
#include "core/utils/signal_wake.h"
#include "test_helpers.h"

#include <QElapsedTimer>
#include <QtTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Returns at the half second of the monotonic clock the timers use.
void reachHalfSecond()
{
    const auto millisecond = [] {
        QElapsedTimer now;
        now.start();
        return now.msecsSinceReference() % 1000;
    };
    while (millisecond() < 480 || millisecond() > 520)
        QThread::usleep(500);
}

QCoro::Task<void> waitForLaunchReport(std::chrono::milliseconds limit, std::shared_ptr<qint64> elapsedMs)
{
    CompletionSignal launch; // never settled: the receiver does not answer
    QElapsedTimer clock;
    clock.start();
    const bool settled = co_await launch.wait(limit);
    *elapsedMs = settled ? -1 : clock.elapsed();
}

QCoro::Task<void> waitForSignal(std::chrono::milliseconds limit, std::shared_ptr<qint64> elapsedMs)
{
    QObject quiet; // never emits
    SignalWake wake(&quiet, &QObject::objectNameChanged);
    QElapsedTimer clock;
    clock.start();
    const bool signalled = co_await wake.next(limit);
    *elapsedMs = signalled ? -1 : clock.elapsed();
}

} // namespace

class TstStatedWaits : public QObject
{
    Q_OBJECT

private slots:
    // Both waits run side by side, so the test takes 15 s once.
    void fifteenSecondWaitsNeverEndEarly()
    {
        const std::chrono::milliseconds limit = 15s;
        auto launchWait = std::make_shared<qint64>(0);
        auto signalWait = std::make_shared<qint64>(0);
        reachHalfSecond();
        auto launch = TaskRunner::start(waitForLaunchReport(limit, launchWait));
        auto signal = TaskRunner::start(waitForSignal(limit, signalWait));
        QVERIFY(waitUntil([&] { return launch->done && signal->done; }, 60000));
        QVERIFY(!launch->failed() && !signal->failed());
        QVERIFY2(*launchWait >= limit.count(), qPrintable(QStringLiteral("launch wait ended after %1 ms").arg(*launchWait)));
        QVERIFY2(*signalWait >= limit.count(), qPrintable(QStringLiteral("signal wait ended after %1 ms").arg(*signalWait)));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TstStatedWaits t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_stated_waits.moc"
