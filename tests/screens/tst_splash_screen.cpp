/*
 * Checks the splash screen's update check and its timed start-up sequence without a window. For
 * the update check, a local server's address goes into VIREMO_PORTAL_URL, the coroutine runs under
 * a log capture, and the tests compare the captured lines and the resulting version. The variable
 * outlives a test, so each one that runs a check must set it first. The start-up test instead
 * shortens the timings and controls the two conditions through probes.
 */
#include "child_http_origin.h"
#include "loopback_http_server.h"
#include "screens/splash_screen_state.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestSplashScreen : public QObject
{
    Q_OBJECT

    QStringList runCheck(const LoopbackResponse &answer, SplashScreenState &state)
    {
        // The server is a local, so it goes on answering until checkLines has returned, and its
        // port is known only once it exists.
        LoopbackHttpServer server([answer](const LoopbackRequest &) { return answer; });
        qputenv("VIREMO_PORTAL_URL", server.baseUrl().toUtf8());
        return checkLines(state);
    }

    // The update check's log lines against the portal VIREMO_PORTAL_URL names.
    static QStringList checkLines(SplashScreenState &state)
    {
        // Capturing has to begin before the coroutine, which logs its first line as soon as it
        // starts.
        LogCapture log;
        bool done = false;
        // State and flag are passed as parameters, not captured: the lambda object is gone after
        // this statement, and captures would dangle once the coroutine resumes.
        [](SplashScreenState &s, bool &d) -> QCoro::Task<> {
            co_await s._checkForUpdates();
            d = true;
        }(state, done);
        waitUntil([&] { return done; }, 8000);
        QStringList lines;
        for (const QString &l : log.lines())
            if (l.startsWith("[Splash Screen]"))
                lines << l.mid(16);
        return lines;
    }

private slots:
    void versionComparison_data()
    {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("newer");
        // The local version is 1.0.1. A shorter number can be newer (1.1, 2), and an extra part or
        // a suffix after an equal number counts as newer too.
        for (const char *v : {"1.0.2", "1.1", "2", "1.0.1.1", "1.0.1-beta"})
            QTest::newRow(v) << QString(v) << true;
        for (const char *v : {"1.0", "1.0.0", "0.9.9", "1.0.1"})
            QTest::newRow(v) << QString(v) << false;
    }
    void versionComparison()
    {
        QFETCH(QString, remote);
        QFETCH(bool, newer);
        QCOMPARE(SplashScreenState::_isVersionNewer(remote), newer);
    }

    void updateDetected()
    {
        SplashScreenState state;
        const auto lines = runCheck({200, {}, "{\"success\":true,\"iptv\":{\"version\":\"1.2.0\",\"dmgUrl\":\"/dl/viremo.dmg\"}}"}, state);
        // value() gives an empty string past the end, so a check that stopped early fails a
        // comparison here. The port differs per run, hence only the start and end are compared.
        QVERIFY(lines.value(0).startsWith("Checking for updates at: http://127.0.0.1:"));
        QVERIFY(lines.value(0).endsWith("/api/config (Local Version: 1.0.1)"));
        QCOMPARE(lines.value(1), QString("Update check response status: 200"));
        QVERIFY(lines.value(2).startsWith("Update check response body: "));
        QCOMPARE(lines.value(3), QString("Comparing versions: Local: 1.0.1, Latest: 1.2.0"));
        QCOMPARE(state.latestVersion(), QString("1.2.0"));
        QVERIFY(state.downloadUrl().endsWith("/dl/viremo.dmg"));
        QVERIFY(lines.value(4).startsWith("Update detected! Version: 1.2.0, URL: http://127.0.0.1:"));
    }

    void noUpdateCases_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("last");
        QTest::newRow("same") << 200 << QByteArray("{\"success\":true,\"iptv\":{\"version\":\"1.0.1\"}}")
                              << "No update: Server version matches local version.";
        QTest::newRow("older") << 200 << QByteArray("{\"success\":true,\"iptv\":{\"version\":\"0.9\"}}")
                               << "No update: Server version is not newer than local version.";
        QTest::newRow("status") << 503 << QByteArray("{}") << "Update check failed: Non-200 status code.";
        // Without an iptv entry the check ends silently, so the body line stays the last one.
        QTest::newRow("no iptv") << 200 << QByteArray("{\"success\":true}") << "Update check response body: {\"success\":true}";
        QTest::newRow("malformed") << 200 << QByteArray("{oops") << "Error checking for updates: FormatException: ";
    }
    void noUpdateCases()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, last);
        SplashScreenState state;
        const auto lines = runCheck({status, {}, body}, state);
        QVERIFY2(lines.last().startsWith(last), qPrintable(lines.join('\n')));
        // Holds for "same" and "older" too, where a version was received: it is stored only when
        // an update is found.
        QVERIFY(state.latestVersion().isEmpty());
    }

    void stalledPortalGivesUpAfterTimeout()
    {
        SplashScreenState state;
        SplashScreenState::Timing t;
        // Far below the 8000 ms that checkLines waits, so the check's own timeout is what ends it.
        t.updateTimeoutMs = 300;
        state.setTiming(t);
        const auto lines = runCheck({200, {}, {}, 0, true}, state);
        QVERIFY(lines.last().startsWith("Error checking for updates: "));
    }

    // An endless answer from a server in a process of its own is read up to the cap of a
    // configuration answer and no further.
    void endlessAnswerStopsAtItsCap()
    {
        QTemporaryDir files;
        ChildHttpOrigin origin;
        QCOMPARE(origin.start(files.path()), QString());
        qputenv("VIREMO_PORTAL_URL", origin.url("/endless").toString().toUtf8());
        SplashScreenState state;
        const QStringList lines = checkLines(state);
        // Only the address line and the error: the limit strikes while the body is read, before
        // any status is logged.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.last(), QStringLiteral("Error checking for updates: Body larger than the limit of 65536 bytes"));
        QVERIFY(state.latestVersion().isEmpty());
    }

    void waitsForSessionAndWarmUpThenProceeds()
    {
        qputenv("VIREMO_PORTAL_URL", "http://127.0.0.1:9");
        SplashScreenState state;
        SplashScreenState::Timing t;
        t.initialWaitMs = 300;
        t.pollMs = 20;
        t.finalPauseMs = 100;
        t.messageMs = 40;
        t.progressMs = 10;
        state.setTiming(t);
        bool sessionLoading = true;
        bool precached = false;
        state.setSessionLoadingProbe([&] { return sessionLoading; });
        state.setPrecachedProbe([&] { return precached; });
        int proceeded = 0;
        double progressAtProceed = -1;
        // Progress is noted inside the callback, proving it reached 100 before proceeding and not
        // afterwards.
        state.setProceedAction([&] { ++proceeded; progressAtProceed = state.progress(); });
        QSignalSpy messages(&state, &SplashScreenState::messageIndexChanged);
        state.start();
        // Twice the initial wait, so only the session probe can still be holding the screen back.
        QTest::qWait(600);
        QCOMPARE(proceeded, 0);
        QCOMPARE(state.progress(), 98.0); // rests at 98 while waiting
        sessionLoading = false;
        // About ten polls at 20 ms, enough to notice the session change if that alone sufficed.
        QTest::qWait(200);
        QCOMPARE(proceeded, 0); // still warming up
        precached = true;
        QTRY_COMPARE(proceeded, 1);
        QCOMPARE(progressAtProceed, 100.0);
        // 800 ms at 40 ms a message allows about 20 changes, so 7 leaves room for slow timers. The
        // index must still lie within 0 to 6 after them.
        QVERIFY(messages.count() >= 7);
        QVERIFY(state.messageIndex() >= 0 && state.messageIndex() < 7);
    }
};

QTEST_GUILESS_MAIN(TestSplashScreen)
#include "tst_splash_screen.moc"
