/*
 * Runs the configuration probe against local HTTP servers and judges it by the log lines it
 * leaves. The portal address goes through the environment variable VIREMO_PORTAL_URL, which must
 * be set before the probe starts. One helper serves a prepared answer and then hands over to the
 * other, which runs the probe and collects its lines. A usable answer logs the socket URL, an
 * ignored one logs nothing, and a failure logs a single line with a fixed beginning.
 */
#include "child_http_origin.h"
#include "core/config_probe.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QtTest>

class TestConfigProbe : public QObject
{
    Q_OBJECT

    QStringList runProbe(const LoopbackResponse &answer, qint64 *elapsedMs = nullptr, int port = 0)
    {
        // Any other path gets a 404, so the prepared answer counts only if the probe asks for
        // /api/config. The server is a local object and stays up until probeLines has returned.
        LoopbackHttpServer server([answer](const LoopbackRequest &req) {
            return req.target == "/api/config" ? answer : LoopbackResponse{404};
        });
        // A port other than 0 turns the probe away from this server, which is how the refused
        // connection is tested.
        qputenv("VIREMO_PORTAL_URL", (port ? QStringLiteral("http://127.0.0.1:%1").arg(port) : server.baseUrl()).toUtf8());
        return probeLines(elapsedMs);
    }

    // The probe's log against the portal VIREMO_PORTAL_URL names.
    static QStringList probeLines(qint64 *elapsedMs = nullptr)
    {
        LogCapture log;
        QElapsedTimer t;
        t.start();
        bool done = false;
        // The flag is a parameter, not a capture: the lambda object is gone at the end of this
        // statement, while the coroutine may still be suspended and needs its own reference to the
        // flag.
        [](bool &flag) -> QCoro::Task<> {
            co_await ConfigProbe::run();
            flag = true;
        }(done);
        waitUntil([&] { return done; }, 10000);
        if (elapsedMs)
            *elapsedMs = t.elapsed();
        return log.lines();
    }

private slots:
    void logsSocketUrl()
    {
        const auto lines = runProbe({200, {}, "{\"success\":true,\"socketUrl\":\"wss://s.example/ws\"}"});
        QCOMPARE(lines, QStringList{"[Sockets] Dynamically loaded configuration from Next.js server: wss://s.example/ws"});
    }
    void ignoredAnswersLogNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty socketUrl") << 200 << QByteArray("{\"success\":true,\"socketUrl\":\"\"}");
        QTest::newRow("null socketUrl") << 200 << QByteArray("{\"success\":true,\"socketUrl\":null}");
        QTest::newRow("success false") << 200 << QByteArray("{\"success\":false,\"socketUrl\":\"x\"}");
        QTest::newRow("status 500") << 500 << QByteArray("{\"success\":true,\"socketUrl\":\"x\"}");
    }
    void ignoredAnswersLogNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QCOMPARE(runProbe({status, {}, body}), QStringList{});
    }
    void malformedJsonIsAFailure()
    {
        const auto lines = runProbe({200, {}, "{not json"});
        // Only the beginning is compared, as the rest of the line carries the details of the
        // error.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("[Sockets] Failed to fetch dynamic config: "));
    }
    void lateAnswerIsAbandonedAt1500ms()
    {
        qint64 elapsed = 0;
        const auto lines = runProbe({200, {}, "{\"success\":true,\"socketUrl\":\"late\"}", 3000}, &elapsed);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("[Sockets] Failed to fetch dynamic config: "));
        // The answer is held back for 3000 ms, so finishing under 2900 shows the probe gave up
        // instead of waiting for it, with slack for a slow machine.
        QVERIFY2(elapsed < 2900, qPrintable(QString::number(elapsed)));
    }
    // An endless answer from a server in a process of its own (it sends as fast as the kernel
    // carries it) is read up to the cap of a configuration answer and no further.
    void endlessAnswerStopsAtItsCap()
    {
        QTemporaryDir files;
        // Declared after the folder, the origin is destroyed first, so its files outlast it. Its
        // start returns an error text, empty on success.
        ChildHttpOrigin origin;
        QCOMPARE(origin.start(files.path()), QString());
        qputenv("VIREMO_PORTAL_URL", origin.url("/endless").toString().toUtf8());
        QCOMPARE(probeLines(), QStringList{"[Sockets] Failed to fetch dynamic config: Body larger than the limit of 65536 bytes"});
    }
    void refusedConnectionIsAFailure()
    {
        // The empty answer is never served; the probe goes to a port that refuses connections.
        const auto lines = runProbe({}, nullptr, refusedLoopbackPort());
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].startsWith("[Sockets] Failed to fetch dynamic config: "));
    }
};

QTEST_GUILESS_MAIN(TestConfigProbe)
#include "tst_config_probe.moc"
