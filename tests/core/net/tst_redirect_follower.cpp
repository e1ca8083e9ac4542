// Redirects followed by hand against a loopback server: the hop limit, the
// schemes allowed on every hop, the headers sent, the time-to-headers limit and
// letting a reply go while it reports an error.
#include "core/net/redirect_follower.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QtTest>

namespace {

// Runs a task to its end on the event loop.
RedirectFollower::Result openBlocking(const QUrl &url, RedirectFollower::Options options = {})
{
    // The optional doubles as the completion flag: it stays empty until the coroutine stores its
    // result, which is what the wait below polls for.
    std::optional<RedirectFollower::Result> out;
    // The closure is a named local because the coroutine reads its captures through it after each
    // suspension. Calling a temporary lambda instead would leave the resumed coroutine with a
    // dangling closure.
    auto task = [&]() -> QCoro::Task<void> { out = co_await RedirectFollower::open(url, std::move(options)); };
    // A QCoro task starts running when called and goes on after its Task object is dropped, so
    // nothing has to be kept or awaited here.
    task();
    waitUntil([&] { return out.has_value(); }, 30000);
    return std::move(*out);
}

// "/hop/N" redirects to "/hop/N-1" (relative location) until "/hop/0", which answers 200.
void addHopChain(LoopbackHttpServer &server, int longest)
{
    // The bound is inclusive: a test that starts at "/hop/6" has to pass at least 6.
    for (int n = 0; n <= longest; ++n) {
        // n is captured by value because the handler runs long after the loop has ended.
        server.route("/hop/" + QByteArray::number(n), [n](const LoopbackRequest &) {
            LoopbackResponse r;
            if (n == 0) {
                r.body = "final body";
                return r;
            }
            // Odd steps answer 302 and even ones 301, so a chain of two or more redirects goes
            // through both codes.
            r.status = n % 2 ? 302 : 301;
            // The header name is lower case when n is a multiple of 3, so its lookup must ignore
            // case. The value is a bare number that replaces the last path segment: "2" received
            // from "/hop/3" resolves to "/hop/2".
            r.headers = {{n % 3 ? "Location" : "location", QByteArray::number(n - 1)}};
            return r;
        });
    }
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a matching _data slot exists. Tests
// that count requests create their own server, so counts start at zero in every row.
class TestRedirectFollower : public QObject
{
    Q_OBJECT
private slots:
    // A chain of N redirects needs N + 1 requests to reach its answer. With five requests allowed,
    // N = 4 is the last that succeeds and N = 5 the first that fails.
    void hopLimit_data()
    {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("no redirect") << 0 << true;
        QTest::newRow("four redirects: the fifth request answers") << 4 << true;
        QTest::newRow("a fifth redirect fails") << 5 << false;
        QTest::newRow("six redirects fail after five requests") << 6 << false;
    }
    void hopLimit()
    {
        QFETCH(int, redirects);
        QFETCH(bool, succeeds);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        addHopChain(server, 6);
        QList<int> numbers;
        RedirectFollower::Options options;
        options.onRedirect = [&](int number, int limit, const QUrl &) {
            QCOMPARE(limit, 5);
            numbers << number;
        };
        auto result = openBlocking(server.url("/hop/" + QString::number(redirects)), options);
        QCOMPARE(result.ok(), succeeds);
        // Four redirects give min(5, 5) = 5 requests and six give min(7, 5) = 5, so the request
        // past the limit must never be sent.
        QCOMPARE(server.requests().size(), qMin(redirects + 1, 5));
        if (succeeds) {
            QCOMPARE(result.status(), 200);
            QCOMPARE(result.reply->url().path(), QStringLiteral("/hop/0"));
            // The result is handed over once the headers are in, so the body may still be on its
            // way.
            waitUntil([&] { return result.reply->isFinished(); });
            QCOMPARE(result.reply->readAll(), QByteArray("final body"));
        } else {
            QCOMPARE(result.errorString, QStringLiteral("Too many redirects (5)"));
            // The fifth redirect is reported too, although it is not followed. Both failing rows
            // therefore give the same five numbers.
            QCOMPARE(numbers, (QList<int>{1, 2, 3, 4, 5}));
        }
    }

    void mediaHeadersOnEveryRequest()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        addHopChain(server, 2);
        auto result = openBlocking(server.url("/hop/2"));
        QVERIFY(result.ok());
        // The three requests are "/hop/2", "/hop/1" and "/hop/0".
        QCOMPARE(server.requests().size(), 3);
        for (const auto &r : server.requests()) {
            QCOMPARE(r.headers.value("user-agent"), QByteArray("IPTVSmarters"));
            QCOMPARE(r.headers.value("accept"), QByteArray("*/*"));
        }
    }

    void refusedSchemes_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("file") << QByteArray("file:///etc/passwd");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x.ts");
        QTest::newRow("data") << QByteArray("data:text/plain,hello");
    }
    void refusedSchemes()
    {
        QFETCH(QByteArray, location);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/start", [location](const LoopbackRequest &) {
            LoopbackResponse r;
            r.status = 302;
            r.headers = {{"Location", location}};
            return r;
        });
        auto result = openBlocking(server.url("/start"));
        QVERIFY(!result.ok());
        QVERIFY2(result.errorString.contains("only http and https"), qPrintable(result.errorString));
        // Only "/start" was asked for: the refusal comes from checking the Location value.
        QCOMPARE(server.requests().size(), 1);
    }

    void refusedStartAddress()
    {
        // The last entry parses as a relative URL with an empty scheme, so it has to fail the same
        // scheme check as the others.
        for (const char *url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "qrc:/x", "not a url"}) {
            auto result = openBlocking(QUrl(QString::fromLatin1(url)));
            QVERIFY2(!result.ok(), url);
            QVERIFY2(result.errorString.contains("only http and https"), qPrintable(result.errorString));
        }
    }

    // With no target to follow, the 302 itself is the final answer, and ok() is true for it.
    void redirectWithoutLocationIsReturned()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/r", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.status = 302;
            return r;
        });
        auto result = openBlocking(server.url("/r"));
        QVERIFY(result.ok());
        QCOMPARE(result.status(), 302);
    }

    // No route is registered for this path. ok() tells that an answer arrived, not that its status
    // means success, so callers must look at status() as well.
    void errorStatusIsReturned()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        auto result = openBlocking(server.url("/missing"));
        QVERIFY(result.ok());
        QCOMPARE(result.status(), 404);
    }

    void headersArriveBeforeTheBodyEnds()
    {
        // An endless body: the caller gets the reply as soon as the headers are in.
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/live", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.chunks = {QByteArray(1000, 'x')};
            r.chunkIntervalMs = 50;
            r.endless = true;
            return r;
        });
        auto result = openBlocking(server.url("/live"));
        QVERIFY(result.ok());
        QCOMPARE(result.status(), 200);
        // This reply never finishes by itself, so an open() that waited for the end of the body
        // would not return here.
        QVERIFY(!result.reply->isFinished());
    }

    void headersDeadline()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/slow", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.headersDelayMs = 3000;
            return r;
        });
        // Whichever ends the wait first, the deadline or the transfer timeout, it is a timeout.
        for (const auto &[deadlineMs, transferMs] : {std::pair{200, 0}, std::pair{5000, 200}}) {
            RedirectFollower::Options options;
            // The headers take 3000 ms. In the first pair the 200 ms deadline runs out before
            // that; in the second the deadline of 5000 ms is too late to matter, so the 200 ms
            // transfer timeout has to end the wait.
            options.headersDeadlineMs = deadlineMs;
            options.transferTimeoutMs = transferMs;
            auto result = openBlocking(server.url("/slow"), options);
            QVERIFY(!result.ok());
            QVERIFY2(result.timedOut, qPrintable(result.errorString));
        }
    }

    // A connection closed before any answer (a kept-alive one the server dropped) is sent once
    // more. Qt resends too, but from a budget per connection that earlier failures use up: after
    // a server that keeps closing, the next single close still gets its answer.
    void closedBeforeAnAnswerIsSentOnceMore()
    {
        LoopbackHttpServer server;
        int asked = 0, closing = 0;
        server.route("/x", [&](const LoopbackRequest &) {
            // The counter is compared before it is incremented: with closing = 1 the first request
            // (0 < 1) is dropped and the second (1 < 1 is false) is answered.
            return asked++ < closing ? LoopbackResponse::closedWithoutAnswer() : LoopbackResponse{200, {}, "answer"};
        });
        closing = 100;
        auto result = openBlocking(QUrl(server.baseUrl() + "/x"));
        QVERIFY(!result.ok());
        QVERIFY(!result.errorString.isEmpty());
        QVERIFY2(asked <= 4, qPrintable(QString::number(asked))); // a few resends, never a loop

        for (int round = 0; round < 3; ++round) {
            asked = 0;
            closing = 1;
            result = openBlocking(QUrl(server.baseUrl() + "/x"));
            QVERIFY2(result.ok(), qPrintable(result.errorString));
            QCOMPARE(result.status(), 200);
            // One request that was closed plus one resend.
            QCOMPARE(asked, 2);
        }
    }

    // Both rows deliver good headers first and fail later: one through its status, the other
    // because 500 bytes arrive where 100000 were announced.
    void releasedWhileItsErrorIsReported_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("404 whose body comes after the headers") << 404 << false;
        QTest::newRow("200 whose body stops short") << 200 << true;
    }
    void releasedWhileItsErrorIsReported()
    {
        // The owner lets the reply go from inside its error report: it is released without a second error.
        QFETCH(int, status);
        QFETCH(bool, cutShort);
        // Qt logs this text when an error is set on a reply that already has one. Turning the
        // warning into a failure is how a second error is detected.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("must only be called once")));
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/answer", [status, cutShort](const LoopbackRequest &) {
            LoopbackResponse r;
            r.status = status;
            r.body = QByteArray(500, 'x');
            if (cutShort)
                r.headers = {{"Content-Length", "100000"}};
            // The delay keeps the reply unfinished after open() returns, leaving time to connect
            // to errorOccurred before the error comes.
            r.bodyDelayMs = 200;
            return r;
        });
        auto result = openBlocking(server.url("/answer"));
        QVERIFY(result.ok());
        QCOMPARE(result.status(), status);
        QVERIFY(!result.reply->isFinished());
        // The QPointer tracks the object after result.reply has given it up, and turns null once
        // it is destroyed.
        QPointer<QNetworkReply> reply(result.reply.get());
        bool reported = false;
        connect(reply, &QNetworkReply::errorOccurred, this, [&] {
            reported = true;
            result.reply.reset();
        });
        QVERIFY(waitUntil([&] { return reported; }, 10000));
        // Destruction may come after reset() returns, so the event loop is run until the object is
        // gone.
        QVERIFY(waitUntil([&] { return reply.isNull(); }, 10000));
    }

    void connectionRefused()
    {
        // Here no HTTP answer exists at all, so unlike a 404 this is a failed result with an error
        // text.
        auto result = openBlocking(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(refusedLoopbackPort())));
        QVERIFY(!result.ok());
        QVERIFY(!result.errorString.isEmpty());
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    // The event loop, timers and network classes need an application object, so it is created
    // before any test runs.
    QCoreApplication app(argc, argv);
    TestRedirectFollower t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_redirect_follower.moc"
