// The relay's own plain-http client against byte-exact answers on 127.0.0.1: how a body is
// framed (length, chunked with extensions and trailers, until the close), answers that break
// off or are malformed, the request it sends, and redirects with their limits.
#include "core/net/address_class.h"
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "core/net/plain_http_upstream.h"
#include "core/net/redirect_follower.h"
#include "core/net/stream_relay.h"
#include "loopback_http_server.h"
#include "raw_http_client.h"
#include "test_helpers.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <memory>

namespace {

// Sent piece by piece, this puts a possible read boundary between any two bytes, also inside a
// CRLF, a chunk size or a header name.
QList<QByteArray> bytewise(const QByteArray &all)
{
    QList<QByteArray> out;
    for (char c : all)
        out.append(QByteArray(1, c));
    return out;
}

// The body is the five bytes that Content-Length announces. Should a redirect answer be passed on
// by mistake, "moved" would turn up in the client's body.
QByteArray redirect(const QByteArray &location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 5\r\n\r\nmoved";
}

// Decodes to "hello" and " world", 5 + 6 = 11 bytes. The second chunk has a quoted extension with
// a space in it, the last chunk has an extension too, and two trailer lines follow it.
const QByteArray kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
                            "5;name=value\r\nhello\r\n"
                            "6;a;b=\"c d\"\r\n world\r\n"
                            "0;last\r\nX-Checksum: abc\r\nX-More: 1\r\n\r\n";

} // namespace

// A test scripts m_up, then calls relay(), which sends a request to m_front; its "/relay" route
// fetches m_target through a new PlainHttpUpstream and streams the result back. The test compares
// what the client got, what m_up saw and what the relay reported in m_outcome. The route reads
// m_target, m_scope and m_headersTimeoutMs when a request arrives, so they have to be set before
// relay() is called.
class TestPlainHttpUpstream : public QObject
{
    Q_OBJECT

    HttpServer m_front; // "/relay" relays m_target through a PlainHttpUpstream
    LoopbackHttpServer m_up; // the upstream: answers with the bytes each test wrote
    QNetworkAccessManager m_nam;
    QUrl m_target;
    FetchScopePtr m_scope;
    int m_headersTimeoutMs = 20000;
    // Turns null by itself once the upstream object is deleted, so onFinished can test it before
    // use.
    QPointer<PlainHttpUpstream> m_lastUpstream;
    // Copied when the relay finishes, because the upstream object may be gone by the time a test
    // looks.
    int m_lastRequestCount = 0;
    // The client may have its whole answer before the relay reports its end, so tests wait for
    // called before they read ok or error.
    struct Outcome
    {
        bool called = false;
        bool ok = false;
        QString error;
    } m_outcome;

    // extraHeaders must consist of whole lines, each with its own CRLF, since the blank line that
    // ends the head is appended directly. For HEAD the client is told that no body follows,
    // whatever Content-Length says.
    RawHttpAnswer relay(const QByteArray &method = "GET", const QByteArray &extraHeaders = {})
    {
        return RawHttpClient::exchange(m_front.port(),
                                       method + " /relay HTTP/1.1\r\nHost: front\r\n" + extraHeaders + "\r\n",
                                       method == "HEAD");
    }

private slots:
    void initTestCase()
    {
        m_front.addRoute("/relay", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            StreamRelay::Options o;
            o.headersTimeoutMs = m_headersTimeoutMs;
            // Runs when the relay ends, well or badly. It takes the request count first, while the
            // upstream can still be asked.
            o.onFinished = [this](bool ok, const QString &error) {
                if (m_lastUpstream)
                    m_lastRequestCount = m_lastUpstream->requestCount();
                m_outcome = {true, ok, error};
            };
            auto *upstream = new PlainHttpUpstream({r.method, m_target, StreamRelay::forwardableRequestHeaders(r), r.body, m_scope}, &m_nam);
            // Stored before start, so that onFinished finds the right upstream even if the relay
            // should end during that call.
            m_lastUpstream = upstream;
            StreamRelay::start(upstream, w, o);
        });
        QVERIFY(m_front.listen(QHostAddress::LocalHost));
        QVERIFY(m_up.port() > 0);
    }

    // Qt Test calls this before each test function and each of its data rows, so a changed target,
    // scope or time limit does not reach the next row.
    void init()
    {
        m_outcome = {};
        m_lastRequestCount = 0;
        m_headersTimeoutMs = 20000;
        m_up.clearRequests();
        // Until a test says otherwise the upstream hangs up without a word.
        m_up.fallback([](const LoopbackRequest &) { return LoopbackResponse::verbatimPieces({}); });
        m_target = m_up.url("/media.ts");
        m_scope = nullptr;
    }

    void handlesOnlyPlainHttpWithoutCredentials()
    {
        QVERIFY(PlainHttpUpstream::handles(QUrl("http://127.0.0.1:8080/live.ts")));
        QVERIFY(PlainHttpUpstream::handles(QUrl("HTTP://example.org")));
        QVERIFY(!PlainHttpUpstream::handles(QUrl("https://127.0.0.1/live.ts")));
        QVERIFY(!PlainHttpUpstream::handles(QUrl("http://user:pw@127.0.0.1/live.ts")));
        QVERIFY(!PlainHttpUpstream::handles(QUrl("ftp://127.0.0.1/x")));
        QVERIFY(!PlainHttpUpstream::handles(QUrl("http:///nohost")));
    }

    // Each row gives the raw bytes of the upstream's answer, the pause between the pieces and
    // whether the upstream closes afterwards, then what the client must receive and whether the
    // relay must report success.
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("intervalMs");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("length"); // Content-Length passed on; empty: none (the answer closes)
        QTest::addColumn<bool>("ok");
        const QByteArray get = "GET";
        // "hello world" is 11 bytes, as announced, so this answer is complete without a close.
        const QByteArray length = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nContent-Type: text/plain\r\n\r\nhello world";

        QTest::newRow("content length") << get << QList<QByteArray>{length} << 0 << true << 200 << QByteArray("hello world")
                                        << QByteArray("11") << true;
        QTest::newRow("content length, byte by byte") << get << bytewise(length) << 1 << true << 200
                                                      << QByteArray("hello world") << QByteArray("11") << true;
        // The upstream does not hang up, so the relay has to finish by counting 11 bytes. Waiting
        // for the close would leave the client hanging.
        QTest::newRow("length kept open after the body") << get << QList<QByteArray>{length} << 0 << false << 200
                                                         << QByteArray("hello world") << QByteArray("11") << true;
        QTest::newRow("chunked with extensions and trailers") << get << QList<QByteArray>{kChunked} << 0 << true << 200
                                                              << QByteArray("hello world") << QByteArray() << true;
        QTest::newRow("chunked, byte by byte") << get << bytewise(kChunked) << 1 << true << 200 << QByteArray("hello world")
                                               << QByteArray() << true;
        // Here the last chunk and its trailers are the only sign of the end, as no close comes.
        QTest::newRow("chunked kept open after the last chunk") << get << QList<QByteArray>{kChunked} << 0 << false << 200
                                                                << QByteArray("hello world") << QByteArray() << true;
        // Chunked framing wins over the length: the size A is 10 bytes, and all ten must arrive.
        // The wrong length of 3 must not reach the client, who would cut the body short.
        QTest::newRow("chunked beside a length") << get
                                                 << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n"
                                                                      "Transfer-Encoding: chunked\r\n\r\n"
                                                                      "A\r\n0123456789\r\n0\r\n\r\n"}
                                                 << 0 << true << 200 << QByteArray("0123456789") << QByteArray() << true;
        // With neither a length nor chunks the body ends at the close. The 30 ms pause between the
        // pieces must not be taken for that end.
        QTest::newRow("until close") << get
                                     << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\n\r\npart1-", "part2"}
                                     << 30 << true << 200 << QByteArray("part1-part2") << QByteArray() << true;
        // The 100 answer is skipped, and the client sees only the final status with its two bytes.
        QTest::newRow("interim answer first") << get
                                              << QList<QByteArray>{"HTTP/1.1 100 Continue\r\n\r\n",
                                                                   "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}
                                              << 10 << true << 200 << QByteArray("ok") << QByteArray("2") << true;
        QTest::newRow("no reason phrase, bare LF") << get << QList<QByteArray>{"HTTP/1.1 200\nContent-Length: 2\n\nok"} << 0
                                                   << true << 200 << QByteArray("ok") << QByteArray("2") << true;
        // The line starting with a space continues X-Long. It must neither fail as a header
        // without a colon nor hide the Content-Length after it.
        QTest::newRow("folded header") << get
                                       << QList<QByteArray>{"HTTP/1.1 200 OK\r\nX-Long: a\r\n b\r\nContent-Length: 2\r\n\r\nok"}
                                       << 0 << true << 200 << QByteArray("ok") << QByteArray("2") << true;
        QTest::newRow("error status with body") << get << QList<QByteArray>{"HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope"}
                                                << 0 << true << 404 << QByteArray("nope") << QByteArray("4") << true;
        // A 204 has no body by definition. The upstream sends no length and stays connected, so
        // the status alone must end the relay.
        QTest::newRow("204 without body") << get << QList<QByteArray>{"HTTP/1.1 204 No Content\r\n\r\n"} << 0 << false << 204
                                          << QByteArray() << QByteArray() << true;
        // HEAD: the length describes the GET body; none follows, the upstream keeps the connection.
        QTest::newRow("head") << QByteArray("HEAD") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n"} << 0
                              << false << 200 << QByteArray() << QByteArray("1000") << true;

        // Broken after the head went out: what arrived is passed on, then the client is dropped.
        QTest::newRow("length cut short") << get << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"}
                                          << 0 << true << 200 << QByteArray("0123456789") << QByteArray("100") << false;
        // Hexadecimal 10 announces 16 bytes, but only three arrive before the close. Those three
        // are still passed on.
        QTest::newRow("chunk cut short") << get
                                         << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc"}
                                         << 0 << true << 200 << QByteArray("abc") << QByteArray() << false;
        // The one chunk is whole, yet the zero-size chunk is missing, so the close counts as a
        // break and not as the end of the body.
        QTest::newRow("last chunk missing") << get
                                            << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                                 "5\r\nhello\r\n"}
                                            << 0 << true << 200 << QByteArray("hello") << QByteArray() << false;
        // "zz" is no hexadecimal number. The upstream keeps the connection open here, so the
        // failure has to come from reading the size and not from a close.
        QTest::newRow("malformed chunk size") << get
                                              << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                                   "5\r\nhello\r\nzz\r\nmore\r\n0\r\n\r\n"}
                                              << 0 << false << 200 << QByteArray("hello") << QByteArray() << false;
        // After the three bytes "hel" a line break is due, but "lo" follows. Only the announced
        // bytes may be passed on.
        QTest::newRow("chunk longer than its size") << get
                                                    << QList<QByteArray>{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                                         "3\r\nhello\r\n0\r\n\r\n"}
                                                    << 0 << false << 200 << QByteArray("hel") << QByteArray() << false;
    }
    void bodies()
    {
        QFETCH(QByteArray, method);
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, intervalMs);
        QFETCH(bool, closeAfter);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, length);
        QFETCH(bool, ok);
        m_up.fallback([=](const LoopbackRequest &) {
            LoopbackResponse r = LoopbackResponse::verbatimPieces(pieces, intervalMs);
            // With the connection held open, a relay that waits for a close instead of using the
            // framing does not finish in time.
            r.keepOpen = !closeAfter;
            return r;
        });
        const RawHttpAnswer a = relay(method);
        QCOMPARE(a.status, status);
        QCOMPARE(a.body, body);
        // An empty length in the row means that the client must get no Content-Length at all.
        QCOMPARE(a.header("content-length"), length);
        // The relay decodes the chunks, so the header that described them must not be passed on
        // with the plain bytes.
        QVERIFY(!a.headers.contains("transfer-encoding"));
        QVERIFY(!a.headers.contains("x-checksum")); // trailers are not headers
        // Without a length the client can find the end only by the close, which must therefore be
        // announced. A 204 has no body whose end would need marking.
        if (length.isEmpty() && status != 204)
            QCOMPARE(a.header("connection"), QByteArray("close"));
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QVERIFY2(m_outcome.ok == ok, qPrintable(m_outcome.error));
        // The 200 has already gone out, so dropping the connection is the only way left to tell
        // the client that the body is incomplete.
        if (!ok)
            QVERIFY(a.closedByServer);
    }

    void bulkBodiesArriveIntact_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("length") << false;
        QTest::newRow("chunked") << true;
    }
    void bulkBodiesArriveIntact()
    {
        // Several megabytes to a client that first reads nothing: the relay stops, holds blocks
        // in flight, and resumes; every byte must come through once and in order.
        QFETCH(bool, chunked);
        // The extra 777 bytes keep the size from being a multiple of any round block size, so the
        // last block is a partial one.
        QByteArray data(6 * 1024 * 1024 + 777, Qt::Uninitialized);
        // A fixed seed makes the same bytes and the same chunk sizes on each run, so a failure can
        // be repeated.
        QRandomGenerator gen(7);
        for (char &c : data)
            c = char(gen.bounded(256));
        QList<QByteArray> pieces;
        if (chunked) {
            pieces.append("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The step is the random chunk size, so at advances inside the body; it cannot stall
            // because n is at least 1.
            for (qsizetype at = 0; at < data.size();) {
                // bounded gives 0 to 299999, so a chunk has 1 to 300000 bytes, or fewer when less
                // data is left.
                const qsizetype n = qMin<qsizetype>(1 + gen.bounded(300000), data.size() - at);
                pieces.append(QByteArray::number(n, 16) + "\r\n" + data.mid(at, n) + "\r\n");
                at += n;
            }
            pieces.append("0\r\n\r\n");
        } else {
            pieces.append("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(data.size()) + "\r\n\r\n");
            // Makes six pieces of 1 MiB and one of 777 bytes, as mid stops at the end of the data.
            for (qsizetype at = 0; at < data.size(); at += 1024 * 1024)
                pieces.append(data.mid(at, 1024 * 1024));
        }
        m_up.fallback([=](const LoopbackRequest &) { return LoopbackResponse::verbatimPieces(pieces); });

        RawHttpClient c(m_front.port());
        QVERIFY(c.connectToServer());
        // Qt stops reading from the system once 64 KiB are buffered. The kernel's buffers then
        // fill up, and the pressure reaches the relay.
        c.socket().setReadBufferSize(64 * 1024);
        c.send("GET /relay HTTP/1.1\r\nHost: front\r\n\r\n");
        // The condition never holds, so this simply spends the 800 ms, giving the relay time to
        // run into the full client.
        waitUntil([] { return false; }, 800);
        // Zero lifts the bound again; otherwise the remaining megabytes would have to pass through
        // the small buffer.
        c.socket().setReadBufferSize(0);
        const RawHttpAnswer a = c.readAnswer(false, 60000);
        QCOMPARE(a.status, 200);
        // Sizes are compared first, so that missing or doubled bytes show up as two numbers; the
        // check after it covers order and content.
        QCOMPARE(a.body.size(), data.size());
        QVERIFY(a.body == data);
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QVERIFY2(m_outcome.ok, qPrintable(m_outcome.error));
    }

    // In each row the upstream's head is unusable, so nothing has been sent to the client yet and
    // the relay can still choose the status. The error column is a fragment that the reported
    // message must contain.
    void brokenHeadsAnswer500_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QString>("error");
        QTest::newRow("closed mid-headers") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Ty"} << "headers ended";
        // An empty list of pieces means that the upstream closes without sending a byte, which
        // counts as ended headers too.
        QTest::newRow("closed without a word") << QList<QByteArray>{} << "headers ended";
        QTest::newRow("not HTTP") << QList<QByteArray>{"garbage\r\n\r\n"} << "Malformed status line";
        QTest::newRow("header line without colon") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nbroken\r\n\r\n"} << "Malformed header";
        QTest::newRow("conflicting lengths") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello"}
                                             << "Content-Length";
        QTest::newRow("negative length") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n"} << "Content-Length";
        // 70 KiB of one header without a line end: the relay has to give up on the amount
        // collected, as no blank line will come.
        QTest::newRow("endless headers") << QList<QByteArray>{"HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(70 * 1024, 'x')}
                                         << "too large";
    }
    void brokenHeadsAnswer500()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QString, error);
        m_up.fallback([=](const LoopbackRequest &) { return LoopbackResponse::verbatimPieces(pieces); });
        const RawHttpAnswer a = relay();
        QCOMPARE(a.status, 500);
        QVERIFY(a.body.isEmpty());
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QVERIFY(!m_outcome.ok);
        QVERIFY2(m_outcome.error.contains(error), qPrintable(m_outcome.error));
    }

    void silentUpstreamTimesOut()
    {
        // Far below the usual 20000 ms. The error must later contain "300", which shows that this
        // limit, and not some other failure, ended the wait.
        m_headersTimeoutMs = 300;
        m_up.fallback([](const LoopbackRequest &) { // accepts, never answers
            LoopbackResponse r;
            r.stall = true;
            return r;
        });
        const RawHttpAnswer a = relay();
        QCOMPARE(a.status, 500);
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QVERIFY(m_outcome.error.contains("300"));
    }

    // Nothing accepts on the target port, so the connect itself fails. The client must still get a
    // proper 500, and the relay must give a reason.
    void unreachableUpstreamAnswers500()
    {
        m_target = QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(refusedLoopbackPort()));
        const RawHttpAnswer a = relay();
        QCOMPARE(a.status, 500);
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QVERIFY(!m_outcome.ok);
        QVERIFY(!m_outcome.error.isEmpty());
    }

    void requestAndAnswerHeaders()
    {
        m_target = m_up.url("/path/a%20b?q=1&r=%2F");
        m_up.fallback([](const LoopbackRequest &) {
            // Connection names X-Secret, which makes that header valid for this one connection
            // only, just like Keep-Alive. Both must be gone from the relayed answer, while X-Up
            // and the two cookies stay.
            return LoopbackResponse::verbatimPieces({"HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\nConnection: keep-alive, X-Secret\r\n"
                              "X-Secret: s\r\nKeep-Alive: timeout=5\r\nX-Up: 1\r\nContent-Length: 2\r\n\r\nok"});
        });
        // The request side gets the same treatment: X-Hop is named in Connection and must be
        // dropped, and Proxy-Authorization is meant for a proxy, not for the upstream.
        const RawHttpAnswer a = relay("GET", "User-Agent: tester\r\nX-Keep: 1\r\nConnection: keep-alive, X-Hop\r\nX-Hop: 1\r\n"
                                             "Proxy-Authorization: Basic eA==\r\n");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray("ok"));
        // The answer: end-to-end headers only, each repeated one on its own line.
        QVERIFY(a.head.contains("Set-Cookie: a=1\r\n"));
        // The raw head is searched for both lines, since cookies joined into one line could not be
        // told apart reliably by a client.
        QVERIFY(a.head.contains("Set-Cookie: b=2\r\n"));
        QCOMPARE(a.header("x-up"), QByteArray("1"));
        QVERIFY(!a.headers.contains("x-secret"));
        QVERIFY(!a.headers.contains("keep-alive"));

        // The request as the upstream saw it.
        QCOMPARE(m_up.requests().size(), 1);
        const QByteArray head = m_up.requests().first().head;
        // The path and query go out in their encoded form. Decoding %20 would put a space into the
        // request line, and a decoded %2F would change the query's text.
        QVERIFY2(head.startsWith("GET /path/a%20b?q=1&r=%2F HTTP/1.1\r\n"), head.constData());
        // The client sent "Host: front"; the upstream must see its own address and port instead.
        // The count further down makes sure that the client's line is not sent as well.
        QVERIFY(head.contains(QStringLiteral("\r\nHost: 127.0.0.1:%1\r\n").arg(m_up.port()).toLatin1()));
        QVERIFY(head.contains("\r\nUser-Agent: tester\r\n"));
        QVERIFY(head.contains("\r\nX-Keep: 1\r\n"));
        QVERIFY(head.contains("\r\nAccept-Encoding: identity\r\n"));
        // The client's keep-alive is replaced: the upstream is asked to close after the answer.
        QVERIFY(head.contains("\r\nConnection: close\r\n"));
        QVERIFY(!head.contains("X-Hop"));
        QVERIFY(!head.contains("Proxy-Authorization"));
        QVERIFY(!head.contains("Content-Length"));
        QCOMPARE(head.count("Host:"), 1);

        // An address without a path asks for "/".
        m_target = QUrl(QStringLiteral("http://127.0.0.1:%1?only=query").arg(m_up.port()));
        // This is a second request in the same test, which is why the check after it looks at the
        // last recorded one.
        QCOMPARE(relay().status, 200);
        QVERIFY2(m_up.requests().last().head.startsWith("GET /?only=query HTTP/1.1\r\n"), m_up.requests().last().head.constData());
    }

    void redirectsWithinTheLimit()
    {
        // Four redirects (relative, absolute, with and without a query) and the answer: five requests.
        m_up.fallback([this](const LoopbackRequest &) {
            // The size picks the step: it is 1 during the first request, so that one is sent to
            // "/two", and the fifth request falls through to the final answer.
            switch (m_up.requests().size()) { // this one is already counted
            case 1: return LoopbackResponse::verbatimPieces({redirect("/two")});
            case 2: return LoopbackResponse::verbatimPieces({redirect(m_up.url("/three?x=1").toEncoded())});
            // "four" has no leading slash and is resolved against "/three?x=1", which gives
            // "/four" without the old query. There is no Content-Length either, so the redirect
            // must be followed without needing one.
            case 3: return LoopbackResponse::verbatimPieces({"HTTP/1.1 301 Moved\r\nLocation: four\r\n\r\n"}); // close-delimited redirect body
            case 4: return LoopbackResponse::verbatimPieces({"HTTP/1.1 307 Temporary\r\nLocation: /five\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"});
            default: return LoopbackResponse::verbatimPieces({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfinal"});
            }
        });
        const RawHttpAnswer a = relay();
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray("final"));
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QVERIFY(m_outcome.ok);
        QCOMPARE(m_up.requests().size(), 5);
        // The upstream's own count has to agree with what the server recorded: the first request
        // and four redirects make five.
        QCOMPARE(m_lastRequestCount, 5);
        QVERIFY(m_up.requests()[1].head.startsWith("GET /two HTTP/1.1"));
        QVERIFY(m_up.requests()[2].head.startsWith("GET /three?x=1 HTTP/1.1"));
        QVERIFY(m_up.requests()[3].head.startsWith("GET /four HTTP/1.1"));
        QVERIFY(m_up.requests()[4].head.startsWith("GET /five HTTP/1.1"));
    }

    void fifthRedirectFails()
    {
        m_up.fallback([this](const LoopbackRequest &) {
            // Answers with a new address each time, so the chain never ends by itself and cannot
            // be stopped merely for repeating an address.
            return LoopbackResponse::verbatimPieces({redirect("/hop" + QByteArray::number(m_up.requests().size()))});
        });
        const RawHttpAnswer a = relay();
        QCOMPARE(a.status, 500);
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QCOMPARE(m_outcome.error, RedirectFollower::tooManyRedirectsError());
        // The limit counts requests, the first included. The redirect in the last permitted answer
        // is the one that fails, and no further request goes out for it.
        QCOMPARE(m_up.requests().size(), RedirectFollower::kMaxRequests);
    }

    // None of these schemes is http or https. The refusal must come from the relay itself, with
    // nothing fetched from the new address and no part of the redirect's body passed on.
    void redirectToAnotherSchemeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("location");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/file.ts");
        QTest::newRow("file") << QByteArray("file:///etc/passwd");
        QTest::newRow("data") << QByteArray("data:text/plain,hi");
    }
    void redirectToAnotherSchemeIsRefused()
    {
        QFETCH(QByteArray, location);
        m_up.fallback([=](const LoopbackRequest &) { return LoopbackResponse::verbatimPieces({redirect(location)}); });
        const RawHttpAnswer a = relay();
        QCOMPARE(a.status, 500);
        QVERIFY(a.body.isEmpty());
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QVERIFY2(m_outcome.error.startsWith("Redirect refused"), qPrintable(m_outcome.error));
        // One request means that the chain ended at the redirect itself.
        QCOMPARE(m_up.requests().size(), 1);
    }

    void redirectToHttpsIsHandedOn()
    {
        // The https hop is made by the fallback client: a TLS handshake reaches the (plain)
        // server, which hangs up; the relay then fails before its head.
        m_up.fallback([this](const LoopbackRequest &) {
            // Points at m_up's own port, so the server can see that the next hop really arrives,
            // although it cannot complete a TLS handshake.
            return LoopbackResponse::verbatimPieces({redirect("https://127.0.0.1:" + QByteArray::number(m_up.port()) + "/secure")});
        });
        const RawHttpAnswer a = relay();
        QCOMPARE(a.status, 500);
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QVERIFY(!m_outcome.ok);
        // The handshake bytes are no HTTP request, so they show up among the other openings and
        // the request count stays at one.
        QCOMPARE(m_up.requests().size(), 1);
        QCOMPARE(m_up.otherOpenings().size(), 1);
        QCOMPARE(m_up.otherOpenings().first().at(0), char(0x16)); // a TLS handshake record
        // The plain request and the https hop both count, so handing the chain over does not start
        // the count again.
        QCOMPARE(m_lastRequestCount, 2);
    }

    // With a scope, every request of the chain goes only where the first address may lead:
    // here the upstream (127.0.0.1) counts as public and redirects to a service on this machine
    // (127.0.0.3), by our own client and through Qt's (an address with credentials).
    void scopedChainChecksEveryHop_data()
    {
        // Two choices give four rows: which client makes the first request, and whether its
        // address is classed as public. The client used must make no difference to what is
        // allowed.
        QTest::addColumn<bool>("throughQt");
        QTest::addColumn<bool>("originIsPublic");
        QTest::newRow("own client, public origin") << false << true;
        QTest::newRow("through Qt, public origin") << true << true;
        QTest::newRow("own client, origin on this machine") << false << false;
        QTest::newRow("through Qt, origin on this machine") << true << false;
    }
    void scopedChainChecksEveryHop()
    {
        QFETCH(bool, throughQt);
        QFETCH(bool, originIsPublic);
        LoopbackHttpServer privateService([](const LoopbackRequest &) {
            return LoopbackResponse::verbatimPieces({"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret"});
        });
        // The private service listens on 127.0.0.1 too; its address is written as 127.0.0.3 and
        // reached there only through a forwarding listener, so a connection to it shows.
        QTcpServer forward;
        QVERIFY(forward.listen(QHostAddress("127.0.0.3")));
        // Counts connections as they are accepted, so even one that never sends a request is
        // noticed.
        int forwarded = 0;
        connect(&forward, &QTcpServer::newConnection, this, [&] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *in = forward.nextPendingConnection()) {
                ++forwarded;
                // A child of the incoming socket, so both ends of a forwarded connection are
                // deleted together.
                auto *out = new QTcpSocket(in);
                out->connectToHost(QHostAddress::LocalHost, privateService.port());
                connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
                // Passes on whatever the client sent before the outgoing side was connected.
                connect(out, &QTcpSocket::connected, out, [in, out] { out->write(in->readAll()); });
                connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                // When the service closes, the client's side is closed as well, so the close can
                // serve as the end of an answer here too.
                connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
            }
        });
        const QByteArray secret = "http://127.0.0.3:" + QByteArray::number(forward.serverPort()) + "/secret";
        m_up.fallback([=](const LoopbackRequest &) { return LoopbackResponse::verbatimPieces({redirect(secret)}); });
        m_target = m_up.url("/media.ts");
        // User information makes PlainHttpUpstream::handles refuse the address, so the request has
        // to go through Qt.
        if (throughQt)
            m_target.setUserInfo("user:pass");
        m_scope = std::make_shared<FetchScope>(m_target.host(), [=](const QHostAddress &a) {
            return originIsPublic && a == QHostAddress(QHostAddress::LocalHost) ? AddressClass::Kind::Public
                                                                               : AddressClass::classify(a);
        });
        const RawHttpAnswer a = relay();
        QVERIFY(waitUntil([&] { return m_outcome.called; }, 20000));
        QCOMPARE(m_up.requests().size(), 1);
        if (originIsPublic) {
            // The redirect is refused while no head has gone out, hence a 500 without a word from
            // the private service.
            QCOMPARE(a.status, 500);
            QVERIFY2(m_outcome.error.startsWith("Address refused"), qPrintable(m_outcome.error));
            // Zero connections show that the address was checked before connecting, and not that
            // an answer was fetched and then thrown away.
            QCOMPARE(forwarded, 0);
        } else {
            // An origin on this machine may lead to another address on this machine, so the same
            // redirect is followed and its body relayed.
            QCOMPARE(a.status, 200);
            QCOMPARE(a.body, QByteArray("secret"));
            // Exactly one connection reaches the target; the check of the address opens none of
            // its own.
            QCOMPARE(forwarded, 1);
        }
        if (throughQt) // Qt was sent to the checked address, the name kept for "Host"
            QVERIFY2(m_up.requests().first().head.contains("Host: 127.0.0.1:" + QByteArray::number(m_up.port()) + "\r\n"),
                     m_up.requests().first().head.constData());
    }
};

int main(int argc, char **argv)
{
    // Called before the application object exists, so that code which looks up the user's
    // directories later finds the isolated ones.
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    // Created after the application and destroyed before it, because its members include servers
    // and a network manager that need Qt's event handling.
    TestPlainHttpUpstream test;
    // qExec returns the number of failed tests, so the exit code is zero only when all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_plain_http_upstream.moc"
