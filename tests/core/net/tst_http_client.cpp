// The app's fetch helper against real answers on 127.0.0.1: an exchange counts as completed
// only with its whole body, whatever status came before the connection broke off.
#include "child_http_origin.h"
#include "core/net/http_client.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <QCoro/QCoroTask>

Q_DECLARE_METATYPE(LoopbackResponse)

class TestHttpClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_originFiles;
    ChildHttpOrigin m_origin;

private slots:
    void initTestCase()
    {
        isolateUserDirs();
        QVERIFY(m_originFiles.isValid());
        QCOMPARE(m_origin.start(m_originFiles.path()), QString());
    }

    // A body shorter than its Content-Length, or a chunked body without its last chunk, is a
    // failure without a body; answers that owe no body (HEAD, 304) and whole bodies complete.
    void aBodyCutShortIsAFailure_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<LoopbackResponse>("answer");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        LoopbackResponse chunked{200, {{"Transfer-Encoding", "chunked"}}, "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"};
        chunked.closeDelimited = true;
        LoopbackResponse untilClose{200, {}, "until the close"};
        untilClose.closeDelimited = true;
        LoopbackResponse head{200, {{"Content-Length", "1000"}}};
        LoopbackResponse notModified{304, {{"Content-Length", "1000"}}};

        QTest::newRow("whole body") << QByteArray("GET") << LoopbackResponse{200, {}, "0123456789"} << true << 200 << QByteArray("0123456789");
        QTest::newRow("length cut short") << QByteArray("GET") << LoopbackResponse::cutShort("0123456789", 1000) << false << 200 << QByteArray();
        // Qt may take a connection that closes together with the last bytes for the end of the
        // body: the announced length still tells.
        QTest::newRow("length cut short, closed at once") << QByteArray("GET") << LoopbackResponse{200, {{"Content-Length", "1000"}}, "0123456789"}
                                                         << false << 200 << QByteArray();
        QTest::newRow("whole chunked body") << QByteArray("GET") << chunked << true << 200 << QByteArray("hello world");
        QTest::newRow("chunked without its last chunk") << QByteArray("GET") << LoopbackResponse::cutShortChunked("hello") << false << 200 << QByteArray();
        QTest::newRow("body until the close") << QByteArray("GET") << untilClose << true << 200 << QByteArray("until the close");
        QTest::newRow("error status with its body") << QByteArray("GET") << LoopbackResponse{404, {}, "nope"} << true << 404 << QByteArray("nope");
        QTest::newRow("HEAD announces a length") << QByteArray("HEAD") << head << true << 200 << QByteArray();
        QTest::newRow("not modified announces a length") << QByteArray("GET") << notModified << true << 304 << QByteArray();
    }
    void aBodyCutShortIsAFailure()
    {
        QFETCH(QByteArray, method);
        QFETCH(LoopbackResponse, answer);
        LoopbackHttpServer server([answer](const LoopbackRequest &) { return answer; });
        QVERIFY(server.isListening());
        HttpRequestOptions options;
        options.method = method;
        options.deadlineMs = 20000;
        const HttpResponse response = QCoro::waitFor(HttpClient::fetch(server.url("/answer"), options));
        QTEST(response.completed(), "completed");
        QTEST(response.status, "status");
        QTEST(response.body, "body");
        QCOMPARE(response.isSuccess(), response.completed() && response.status == 200);
        QCOMPARE(response.errorString.isEmpty(), response.completed());
        QVERIFY(!response.timedOut);
    }

    // A capped body arrives whole up to its cap, announced or not; one byte more is an error that
    // names the cap, without the body. Both ways: our own client and Qt's network access.
    void capsLetWholeBodiesThrough_data()
    {
        QTest::addColumn<bool>("byQt");
        QTest::addColumn<LoopbackResponse>("answer");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<bool>("completed");
        constexpr qint64 kMiB = 1024 * 1024;
        QByteArray big(12 * kMiB, Qt::Uninitialized);
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char('a' + i % 23);
        LoopbackResponse untilClose{200, {}, big};
        untilClose.closeDelimited = true;
        for (const bool byQt : {false, true}) {
            const char *way = byQt ? "Qt" : "own client";
            QTest::addRow("%s, announced, far under the cap", way) << byQt << LoopbackResponse{200, {}, big} << 512 * kMiB << true;
            QTest::addRow("%s, until the close, far under the cap", way) << byQt << untilClose << 512 * kMiB << true;
            QTest::addRow("%s, exactly the cap", way) << byQt << LoopbackResponse{200, {}, big} << 12 * kMiB << true;
            QTest::addRow("%s, one byte over the cap", way) << byQt << LoopbackResponse{200, {}, big + 'x'} << 12 * kMiB << false;
            QTest::addRow("%s, until the close, one byte over", way)
                << byQt << LoopbackResponse{200, {}, big + 'x', 0, 0, true} << 12 * kMiB << false;
        }
    }
    void capsLetWholeBodiesThrough()
    {
        QFETCH(bool, byQt);
        QFETCH(LoopbackResponse, answer);
        QFETCH(qint64, cap);
        QFETCH(bool, completed);
        LoopbackHttpServer server([answer](const LoopbackRequest &) { return answer; });
        HttpRequestOptions options;
        options.followRedirects = !byQt;
        options.deadlineMs = 60000;
        options.maxBodyBytes = cap;
        const HttpResponse response = QCoro::waitFor(HttpClient::fetch(server.url("/big"), options));
        QCOMPARE(response.completed(), completed);
        QCOMPARE(response.tooLarge, !completed);
        QVERIFY(response.body == (completed ? answer.body : QByteArray()));
        QVERIFY(response.body.capacity() - response.body.size() <= 1024 * 1024); // no room left over
        if (!completed)
            QCOMPARE(response.errorString, QStringLiteral("Body larger than the limit of 12 MiB"));
    }

    // An answer far over its cap (18 MB under 1 MiB) ends its fetch as soon as the bytes read pass
    // the cap, however its body is framed and whichever client reads it: an error that names the
    // cap, no body, and no wait for the deadline. The origin runs in a process of its own, so the
    // body comes as fast as the kernel carries it and can arrive whole between two looks.
    void overCapAnswersEndAtOnce_data()
    {
        QTest::addColumn<bool>("byQt");
        QTest::addColumn<QString>("framing");
        for (const bool byQt : {false, true})
            for (const char *framing : {"length", "close", "chunked"})
                QTest::addRow("%s, %s", byQt ? "Qt" : "own client", framing) << byQt << QString::fromLatin1(framing);
    }
    void overCapAnswersEndAtOnce()
    {
        QFETCH(bool, byQt);
        QFETCH(QString, framing);
        constexpr int kDeadlineMs = 60000;
        HttpRequestOptions options;
        options.followRedirects = !byQt;
        options.deadlineMs = kDeadlineMs;
        options.maxBodyBytes = 1024 * 1024;
        QElapsedTimer took;
        took.start();
        const HttpResponse response = QCoro::waitFor(HttpClient::fetch(m_origin.url("/big/" + framing + "/18000000"), options));
        QVERIFY(!response.completed());
        QVERIFY(response.tooLarge);
        QVERIFY(!response.timedOut);
        QCOMPARE(response.errorString, QStringLiteral("Body larger than the limit of 1 MiB"));
        QCOMPARE(response.status, 0);
        QVERIFY(response.body.isEmpty());
        QVERIFY2(took.elapsed() < kDeadlineMs / 2, qPrintable(QString::number(took.elapsed())));
    }

    // A body that stops coming ends the fetch after the silence allowed, and the caller's scope
    // going away ends it at once and closes the connection; the body is never half given.
    // Both ways: our own client (plain http) and Qt's network access (redirects left to the caller).
    void silenceOrTheCallersAbortEndsTheFetch_data()
    {
        QTest::addColumn<bool>("byQt");
        QTest::addColumn<bool>("abort");
        QTest::newRow("own client, silence") << false << false;
        QTest::newRow("own client, caller aborts") << false << true;
        QTest::newRow("Qt, silence") << true << false;
        QTest::newRow("Qt, caller aborts") << true << true;
    }
    void silenceOrTheCallersAbortEndsTheFetch()
    {
        QFETCH(bool, byQt);
        QFETCH(bool, abort);
        LoopbackResponse stalls{200, {{"Content-Length", "1000"}}};
        stalls.chunks = {"the first bytes"};
        stalls.keepOpen = true;
        LoopbackHttpServer server([stalls](const LoopbackRequest &) { return stalls; });
        auto scope = std::make_unique<QObject>();
        HttpRequestOptions options;
        options.followRedirects = !byQt;
        options.deadlineMs = 60000;
        options.inactivityMs = abort ? 0 : 500;
        options.abortWhenGone = scope.get();
        if (abort)
            QTimer::singleShot(500, [&scope] { scope.reset(); });
        QElapsedTimer took;
        took.start();
        const HttpResponse response = QCoro::waitFor(HttpClient::fetch(server.url("/stalls"), options));
        QVERIFY(!response.completed());
        QVERIFY(response.body.isEmpty());
        QVERIFY2(took.elapsed() < 30000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 10000));
    }

    // Through Qt's network access (redirects left to the caller): a GET whose connection closes
    // before any answer is sent once more, even after failures have used up Qt's own resends.
    void closedBeforeAnAnswerIsSentOnceMore()
    {
        int asked = 0, closing = 0;
        LoopbackHttpServer server([&](const LoopbackRequest &) {
            return asked++ < closing ? LoopbackResponse::closedWithoutAnswer() : LoopbackResponse{200, {}, "answer"};
        });
        HttpRequestOptions options;
        options.followRedirects = false;
        options.deadlineMs = 20000;
        closing = 100;
        HttpResponse response = QCoro::waitFor(HttpClient::fetch(server.url("/x"), options));
        QVERIFY(!response.completed());
        QVERIFY2(asked <= 4, qPrintable(QString::number(asked))); // a few resends, never a loop
        for (int round = 0; round < 3; ++round) {
            asked = 0;
            closing = 1;
            response = QCoro::waitFor(HttpClient::fetch(server.url("/x"), options));
            QVERIFY2(response.isSuccess(), qPrintable(response.errorString));
            QCOMPARE(response.body, QByteArray("answer"));
            QCOMPARE(asked, 2);
        }
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
