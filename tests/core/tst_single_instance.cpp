// One running copy owns the preferences: real processes and real lock files.
#include "core/platform/single_instance.h"
#include "test_helpers.h"

#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

namespace {
// Starts this program as a child in one of the modes of main() below, on the given folder.
std::unique_ptr<QProcess> startChild(const QString &mode, const QString &folder)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIREMO_INSTANCE_CHILD", mode);
    env.insert("VIREMO_INSTANCE_FOLDER", folder);
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {});
    return child;
}

// The child says "ready" once it holds the lock.
bool waitForReady(QProcess &child)
{
    while (child.state() != QProcess::NotRunning) {
        if (child.canReadLine())
            return child.readLine().trimmed() == "ready";
        child.waitForReadyRead(1000);
    }
    return false;
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // Two launches on one data folder: the second finds the first and asks it to come forward.
    void secondLaunchHandsOverToTheRunningCopy()
    {
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        QCOMPARE(first.claim(), SingleInstance::Claim::Owner);
        QSignalSpy forward(&first, &SingleInstance::activationRequested);

        SingleInstance second(dir.path());
        LogCapture log;
        QVERIFY(!second.claimOrHandOver());
        QVERIFY(log.contains("[App] IPTV Viremo is already running: its window was brought forward."));
        QVERIFY(forward.wait(30000));
        QCOMPARE(forward.size(), 1);
    }

    // The same across two processes: the running copy hears the later launch.
    void secondProcessHandsOver()
    {
        QTemporaryDir dir;
        auto running = startChild("serve", dir.path());
        QVERIFY(waitForReady(*running));
        SingleInstance later(dir.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::AnotherRunning);
        QVERIFY(later.activateRunningCopy());
        QVERIFY(running->waitForFinished(60000));
        QCOMPARE(running->exitCode(), 0); // it left on the activation request
    }

    // A copy that holds the lock but cannot be reached: the launch says the app runs and ends.
    void unreachableCopyIsReported()
    {
        QTemporaryDir dir;
        auto holder = startChild("hold", dir.path());
        QVERIFY(waitForReady(*holder));
        SingleInstance later(dir.path());
        LogCapture log;
        QVERIFY(!later.claimOrHandOver());
        QVERIFY(log.contains("[App] IPTV Viremo is already running."));
        QVERIFY(!log.contains("brought forward"));
        holder->kill();
        holder->waitForFinished();
    }

    // A copy that died leaves its lock and socket behind: the next launch takes both over.
    void staleLockOfADeadCopyIsTakenOver()
    {
        QTemporaryDir dir;
        auto crashed = startChild("serve", dir.path());
        QVERIFY(waitForReady(*crashed));
        crashed->kill();
        QVERIFY(crashed->waitForFinished());
        SingleInstance next(dir.path());
        QVERIFY(QFile::exists(next.lockFilePath()));
        QCOMPARE(next.claim(), SingleInstance::Claim::Owner);
        // The new owner answers later launches.
        QSignalSpy forward(&next, &SingleInstance::activationRequested);
        SingleInstance later(dir.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::AnotherRunning);
        QVERIFY(later.activateRunningCopy());
        QVERIFY(forward.wait(30000));
    }

    // The lock belongs to the folder: another data folder runs its own copy.
    void otherFolderIsIndependent()
    {
        QTemporaryDir a, b;
        SingleInstance first(a.path());
        SingleInstance second(b.path());
        QCOMPARE(first.claim(), SingleInstance::Claim::Owner);
        QCOMPARE(second.claim(), SingleInstance::Claim::Owner);
    }
};

// Child modes: "serve" runs a copy that leaves when a later launch asks for its window;
// "hold" only holds the lock, like a copy that cannot answer.
static int runChild(const QByteArray &mode, const QString &folder)
{
    if (mode == "hold") {
        QLockFile lock(SingleInstance(folder).lockFilePath());
        if (!lock.tryLock(0))
            return 2;
        std::puts("ready");
        std::fflush(stdout);
        return QCoreApplication::exec();
    }
    SingleInstance instance(folder);
    if (instance.claim() != SingleInstance::Claim::Owner)
        return 2;
    QObject::connect(&instance, &SingleInstance::activationRequested, qApp, [] { QCoreApplication::exit(0); });
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const QByteArray mode = qgetenv("VIREMO_INSTANCE_CHILD"); !mode.isEmpty())
        return runChild(mode, qEnvironmentVariable("VIREMO_INSTANCE_FOLDER"));
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_single_instance.moc"
