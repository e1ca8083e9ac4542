// The HTTP server layer against real sockets on 127.0.0.1: routes, framing, files with
// ranges, and relays of a real upstream server.
#include "core/net/file_sender.h"
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "core/net/relay_upstream.h"
#include "core/net/stream_relay.h"
#include "loopback_http_server.h"
#include "raw_http_client.h"
#include "test_helpers.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

namespace {

// The fixed seed gives the same bytes on every run, so a failure can be repeated, while the varied
// content makes a slice from a wrong offset stand out.
QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// Sends the request's headers back as the body, one "name: value" line each. Names are put in
// lower case so that tests can look for "x-keep: 2\n" whatever case arrived.
QByteArray echoHeaders(const HttpServerRequest &r)
{
    QByteArray out;
    for (const auto &h : r.headers)
        out += h.first.toLower() + ": " + h.second + "\n";
    return out;
}

// An upstream whose answer is given by the test: head, body and whether it ended cleanly.
// It stands for an upstream client that reports a short body as a clean end.
class ScriptedUpstream : public RelayUpstream
{
public:
    // The signal waits for the event loop: during construction nobody can be connected to it yet,
    // and StreamRelay::start() gets the object only afterwards.
    ScriptedUpstream(int status, HttpHeaders headers, QByteArray body)
        : m_status(status), m_headers(std::move(headers)), m_body(std::move(body))
    {
        QTimer::singleShot(0, this, &RelayUpstream::progressed);
    }
    bool hasHead() const override { return true; }
    int status() const override { return m_status; }
    HttpHeaders headers() const override { return m_headers; }
    // Takes the bytes from the front of the body, so repeated reads give it in order and atEnd()
    // turns true once it is used up.
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray out = m_body.left(maxBytes);
        m_body.remove(0, out.size());
        return out;
    }
    // The end depends on the scripted body alone and not on the Content-Length header. With 10
    // bytes scripted and 1000 announced, this still reports an end with an empty error, which
    // leaves the length check to the relay.
    bool atEnd() const override { return m_body.isEmpty(); }
    QString error() const override { return {}; }
    void setReadBufferSize(qint64) override {}
    void abort() override {}

private:
    int m_status;
    HttpHeaders m_headers;
    QByteArray m_body;
};

} // namespace

// m_server is the server under test. Its /relay/ routes fetch through m_nam from m_upstream, from
// a raw server that a test sets up, or from a port that refuses connections. Both servers are set
// up once and serve all the tests, so a test that must close its server or needs a special route
// makes its own.
class TestHttpServer : public QObject
{
    Q_OBJECT

    HttpServer m_server;
    HttpServer m_upstream;
    QNetworkAccessManager m_nam;
    QTemporaryDir m_dir;
    QByteArray m_fileData;
    QString m_filePath;
    // Filled in by the onFinished hook of the /relay/ route. The flag "called" tells a relay still
    // running from one that failed, since ok is false in both cases.
    struct RelayOutcome
    {
        bool called = false;
        bool ok = false;
        QString error;
    } m_relayOutcome;
    // The /relay/ route copies these options when a request arrives, so a test must set them
    // before it sends the request.
    StreamRelay::Options m_relayOptions;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The odd 123 bytes bring the size to 3145851, so the file does not divide evenly into
        // blocks of a power of two and its last piece is a short one.
        m_fileData = randomBytes(3 * 1024 * 1024 + 123);
        m_filePath = m_dir.filePath("media.bin");
        QFile f(m_filePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_fileData);
        // Closing writes out what QFile still buffers; FileSender opens the file by its path and
        // would otherwise miss it.
        f.close();

        // The upstream used by the relay tests.
        m_upstream.addRoute("/echo", [](const HttpServerRequest &r, HttpResponseWriter *w) {
            w->respond(200,
                       {{"X-Up", "1"}, {"Keep-Alive", "timeout=5"}, {"Connection", "X-Secret"}, {"X-Secret", "s"},
                        {"Content-Type", "text/plain"}},
                       echoHeaders(r));
        });
        m_upstream.addRoute("/missing", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->respond(404, {{"Content-Type", "text/plain"}}, "nothing here");
        });
        m_upstream.addRoute("/unsized", [](const HttpServerRequest &, HttpResponseWriter *w) {
            // No length is announced here, so a relay of this answer cannot announce one either.
            w->writeHead(200, {{"Content-Type", "video/mp2t"}});
            w->write("part1-");
            // The timer is not tied to the writer, which may be gone after 50 ms. The QPointer is
            // null then, and the body is left alone.
            QPointer<HttpResponseWriter> guard(w);
            QTimer::singleShot(50, [guard] {
                if (guard) {
                    guard->write("part2");
                    guard->end();
                }
            });
        });
        m_upstream.addRoute("/file", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            FileSender::send(m_filePath, r, w, {});
        });
        // An endless body, written as fast as the reader takes it.
        m_upstream.addRoute("/endless", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->writeHead(200, {{"Content-Type", "video/mp2t"}});
            auto feed = [w] {
                // Stops once 256 KiB are waiting, so that a slow reader does not make memory grow
                // without end. Without the check on the connection, the loop could go on writing
                // for a client that has left.
                while (w->isConnected() && w->pendingBytes() < 256 * 1024)
                    w->write(QByteArray(64 * 1024, 'x'));
            };
            // With w as the context object, the connection ends when the writer is destroyed, so
            // the plain pointer captured by feed is not used after that.
            QObject::connect(w, &HttpResponseWriter::bytesWritten, w, feed);
            feed();
        });
        // The relative Location leads back to /echo on this same server, whose X-Up header shows
        // in relayStatusesAndBodies() that the redirect was followed.
        m_upstream.addRoute("/redirect", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->respond(302, {{"Location", "/echo"}});
        });
        QVERIFY(m_upstream.listen(QHostAddress::LocalHost));

        // Returning true means that the filter has answered and no route is asked. POST /a
        // therefore gets 405 although /a exists, while false lets the request go on to the routes.
        m_server.setRequestFilter([](const HttpServerRequest &r, HttpResponseWriter *w) {
            if (r.method == "POST") {
                w->respond(405, {{"Allow", "GET, HEAD"}});
                return true;
            }
            return false;
        });
        m_server.addRoute("/a", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->respond(200, {{"Content-Type", "text/plain"}}, "a");
        });
        m_server.addPrefixRoute("/p/", [](const HttpServerRequest &r, HttpResponseWriter *w) {
            // The path arrives decoded and the query as it was sent: /p/x%20y?k=v%26w comes back
            // as "prefix:/p/x y?k=v%26w".
            w->respond(200, {}, "prefix:" + r.path.toUtf8() + "?" + r.rawQuery);
        });
        m_server.addRoute("/chunks", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->writeHead(200, {{"Content-Type", "application/octet-stream"}});
            // All three timers are started at once, for 20, 40 and 60 ms. Each one looks at the
            // guard first, since the client may leave between two chunks, and only the last ends
            // the body.
            QPointer<HttpResponseWriter> guard(w);
            for (int i = 0; i < 3; ++i)
                QTimer::singleShot(20 * (i + 1), [guard, i] {
                    if (!guard)
                        return;
                    guard->write("chunk" + QByteArray::number(i) + ";");
                    if (i == 2)
                        guard->end();
                });
        });
        m_server.addRoute("/forever", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->writeHead(200);
            w->write("started");
        });
        m_server.addRoute("/file", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            FileSender::Options o;
            o.headers = {{"Content-Type", "video/mp4"}};
            FileSender::send(m_filePath, r, w, o);
        });
        m_server.addRoute("/nofile", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            FileSender::send(m_dir.filePath("absent.bin"), r, w, {});
        });
        m_server.addPrefixRoute("/relay/", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            // Cuts off "/relay" but keeps the slash after it, so /relay/echo becomes /echo and can
            // follow the port directly.
            const QString target = r.path.mid(QStringLiteral("/relay").size());
            // The port is chosen for each request, so a test can start its own raw server and
            // store its port just before it asks for /relay/raw.
            const quint16 port = target == "/closed" ? m_closedPort : target == "/raw" ? m_rawPort : m_upstream.port();
            QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target)));
            setRequestHeaders(req, StreamRelay::forwardableRequestHeaders(r));
            StreamRelay::Options o = m_relayOptions;
            // The hook goes into the copy of the options and replaces any onFinished a test may
            // have set there. It writes all three fields together, so a test that sees "called"
            // also sees the result that belongs to it.
            o.onFinished = [this](bool ok, const QString &error) { m_relayOutcome = {true, ok, error}; };
            StreamRelay::start(m_nam.get(req), w, o);
        });
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        QCOMPARE(m_server.address(), QHostAddress(QHostAddress::LocalHost));
        QVERIFY(m_server.port() > 0);
    }

    // QTest runs this before each test function and each data row. Without it, an old outcome
    // would end a wait for "called" at once, and a short timeout or a chunk filter would carry
    // over into the next test. m_rawPort is not reset, so each test that uses /relay/raw must set
    // it.
    void init()
    {
        m_relayOutcome = {};
        m_relayOptions = {};
    }

    void routeTable_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("exact") << QByteArray("GET /a HTTP/1.1") << 200 << QByteArray("a");
        QTest::newRow("exact with query") << QByteArray("GET /a?x=1 HTTP/1.1") << 200 << QByteArray("a");
        QTest::newRow("exact is not a prefix") << QByteArray("GET /a/b HTTP/1.1") << 404 << QByteArray();
        QTest::newRow("prefix") << QByteArray("GET /p/x%20y?k=v%26w HTTP/1.1") << 200
                                << QByteArray("prefix:/p/x y?k=v%26w");
        QTest::newRow("unknown") << QByteArray("GET /nowhere HTTP/1.1") << 404 << QByteArray();
        QTest::newRow("filter") << QByteArray("POST /a HTTP/1.1") << 405 << QByteArray();
    }
    void routeTable()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The rows hold only the request line. Content-Length: 0 tells the server that the POST
        // has no body to wait for.
        const RawHttpAnswer a = RawHttpClient::exchange(m_server.port(), request + "\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(a.status, status);
        QCOMPARE(a.body, body);
        // Answers without a body must say so too: a 404 or 405 here carries a Content-Length of 0,
        // which lets the client find its end without a close.
        QCOMPARE(a.header("content-length"), QByteArray::number(body.size()));
    }

    void headHasLengthButNoBodyAndKeepsConnection()
    {
        RawHttpClient c(m_server.port());
        QVERIFY(c.connectToServer());
        c.send("HEAD /a HTTP/1.1\r\nHost: x\r\n\r\n");
        // The answer announces one byte that must not follow, so the client is told that this
        // answer belongs to a HEAD request.
        RawHttpAnswer a = c.readAnswer(true);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("content-length"), QByteArray("1"));
        QVERIFY(a.body.isEmpty());
        QVERIFY(!a.closedByServer);
        // The same connection answers the next request, and nothing of a body slipped in between.
        c.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
        a = c.readAnswer();
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray("a"));
    }

    void clientConnectionCloseIsHonoured()
    {
        const RawHttpAnswer a = RawHttpClient::exchange(m_server.port(), "GET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QCOMPARE(a.status, 200);
        QVERIFY(a.closedByServer);
    }

    // With neither a length nor chunked framing, the close is the only sign of where the body
    // ends. The server has to announce it in the Connection header and then carry it out.
    void unknownLengthClosesTheConnection()
    {
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/chunks");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("connection"), QByteArray("close"));
        QVERIFY(!a.headers.contains("content-length"));
        QCOMPARE(a.body, QByteArray("chunk0;chunk1;chunk2;"));
        QVERIFY(a.closedByServer);
    }

    // Both requests go out in one send, so the second may be waiting at the server while the first
    // is still streaming. Its answer must not slip in between the chunks, and as the stream ends
    // with a close, it gets no answer on this connection.
    void pipelinedRequestDoesNotEnterAStream()
    {
        RawHttpClient c(m_server.port());
        QVERIFY(c.connectToServer());
        c.send("GET /chunks HTTP/1.1\r\nHost: x\r\n\r\nGET /a HTTP/1.1\r\nHost: x\r\n\r\n");
        const RawHttpAnswer a = c.readAnswer();
        QCOMPARE(a.body, QByteArray("chunk0;chunk1;chunk2;"));
        QVERIFY(a.closedByServer);
    }

    void closeDropsOpenConnections()
    {
        // A server of its own, because closing m_server would take it away from the tests that
        // follow.
        HttpServer server;
        server.addRoute("/forever", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->writeHead(200);
            w->write("started");
        });
        QVERIFY(server.listen(QHostAddress::LocalHost));
        RawHttpClient c(server.port());
        QVERIFY(c.connectToServer());
        c.send("GET /forever HTTP/1.1\r\nHost: x\r\n\r\n");
        // Waits for the first bytes so that the close hits an answer that has begun and would not
        // end by itself.
        QVERIFY(waitUntil([&] { return c.socket().bytesAvailable() > 0; }, 10000));
        // Must be read before the close, since port() gives 0 afterwards.
        const quint16 port = server.port();
        server.close();
        QVERIFY(!server.isListening());
        QCOMPARE(server.port(), quint16(0));
        QVERIFY(waitUntil([&] { return c.socket().state() == QAbstractSocket::UnconnectedState; }, 10000));
        // Nobody listens there any more.
        RawHttpClient again(port);
        QVERIFY(!again.connectToServer(5000));
    }

    void listenFailureIsReported()
    {
        HttpServer second;
        // m_server is still listening on this port, so the second bind has to fail.
        QVERIFY(!second.listen(QHostAddress::LocalHost, m_server.port()));
        QVERIFY(!second.errorString().isEmpty());
        QVERIFY(!second.isListening());
    }

    void fileRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        // Must stay equal to the size that initTestCase() gives the file: the rows work out their
        // last offset from it.
        const qint64 size = 3 * 1024 * 1024 + 123;
        QTest::newRow("whole") << QByteArray() << 200 << qint64(0) << size - 1;
        QTest::newRow("from start") << QByteArray("bytes=0-") << 206 << qint64(0) << size - 1;
        QTest::newRow("middle") << QByteArray("bytes=1000-2000999") << 206 << qint64(1000) << qint64(2000999);
        QTest::newRow("tail") << QByteArray("bytes=3000000-") << 206 << qint64(3000000) << size - 1;
        // The last 4096 of 3145851 bytes run from offset 3141755 to 3145850.
        QTest::newRow("suffix") << QByteArray("bytes=-4096") << 206 << size - 4096 << size - 1;
        QTest::newRow("clamped") << QByteArray("bytes=100-999999999") << 206 << qint64(100) << size - 1;
        QTest::newRow("beyond end") << QByteArray("bytes=99999999-") << 416 << qint64(0) << qint64(-1);
        // A header with several ranges is ignored, not refused: the client gets the whole file
        // with 200, as it would with no Range header.
        QTest::newRow("multi ignored") << QByteArray("bytes=0-1,4-5") << 200 << qint64(0) << size - 1;
        QTest::newRow("garbage ignored") << QByteArray("bytes=x-y") << 200 << qint64(0) << size - 1;
    }
    void fileRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/file", range.isEmpty() ? QByteArray() : "Range: " + range + "\r\n");
        QCOMPARE(a.status, status);
        QCOMPARE(a.header("accept-ranges"), QByteArray("bytes"));
        const QByteArray size = QByteArray::number(m_fileData.size());
        if (status == 416) {
            QCOMPARE(a.header("content-range"), "bytes */" + size);
            QVERIFY(a.body.isEmpty());
            return;
        }
        QCOMPARE(a.header("content-type"), QByteArray("video/mp4"));
        // Both ends are inclusive, hence the + 1: bytes 1000 to 2000999 make 2000000.
        QCOMPARE(a.header("content-length"), QByteArray::number(last - first + 1));
        if (status == 206)
            QCOMPARE(a.header("content-range"),
                     "bytes " + QByteArray::number(first) + "-" + QByteArray::number(last) + "/" + size);
        else
            QVERIFY(!a.headers.contains("content-range"));
        QVERIFY(a.body == m_fileData.mid(first, last - first + 1));
    }

    // A HEAD request with a range gets the same status and length as a GET, 19 - 10 + 1 = 10, but
    // no body. A missing file gives 500 and not 404, since the route itself was found.
    void fileHeadAndMissingFile()
    {
        const RawHttpAnswer head = RawHttpClient::exchange(m_server.port(), "HEAD /file HTTP/1.1\r\nHost: x\r\nRange: bytes=10-19\r\n\r\n", true);
        QCOMPARE(head.status, 206);
        QCOMPARE(head.header("content-length"), QByteArray("10"));
        QVERIFY(head.body.isEmpty());
        const RawHttpAnswer missing = RawHttpClient::get(m_server.port(), "/nofile");
        QCOMPARE(missing.status, 500);
        QVERIFY(missing.body.isEmpty());
    }

    // Proxy-Authorization must go because it is hop-by-hop by itself, X-Hop because the client's
    // Connection header names it. The echoed body shows what reached the upstream, the answer's
    // own headers what came back.
    void relayPassesEndToEndHeadersOnly()
    {
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/relay/echo",
                                                   "User-Agent: tester\r\nProxy-Authorization: Basic x\r\n"
                                                   "Connection: keep-alive, X-Hop\r\nX-Hop: 1\r\nX-Keep: 2\r\n");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("x-up"), QByteArray("1"));
        QCOMPARE(a.header("content-type"), QByteArray("text/plain"));
        QVERIFY(!a.headers.contains("keep-alive"));
        QCOMPARE(a.header("content-length"), QByteArray::number(a.body.size()));
        // What the upstream received:
        QVERIFY2(a.body.contains("user-agent: tester\n"), a.body.constData());
        QVERIFY(a.body.contains("x-keep: 2\n"));
        // The client sent no Accept-Encoding. If none were set on the request, Qt would add its
        // own and unpack a compressed body, and the bytes passed on would no longer match the
        // upstream's headers.
        QVERIFY(a.body.contains("accept-encoding: identity\n"));
        QVERIFY(!a.body.contains("proxy-authorization"));
        QVERIFY(!a.body.contains("x-hop"));
        // The client can have its whole answer before the relay reports its end, so the outcome
        // has to be waited for.
        QVERIFY(waitUntil([&] { return m_relayOutcome.called; }));
        QVERIFY(m_relayOutcome.ok);
    }

    void relayDropsHeadersNamedByUpstreamConnection()
    {
        // The answer is given byte for byte, so its Connection header reaches the relay exactly as
        // written. The connection stays open afterwards, so the end of the body must be found from
        // the last chunk; the client gets the bare "ok" without the chunk framing.
        LoopbackHttpServer raw([](const LoopbackRequest &) {
            LoopbackResponse r = LoopbackResponse::verbatimPieces({"HTTP/1.1 200 OK\r\nConnection: X-Secret\r\nX-Secret: s\r\n"
                                                                   "X-Other: o\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                                   "2\r\nok\r\n0\r\n\r\n"});
            r.keepOpen = true;
            return r;
        });
        m_rawPort = raw.port();
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/relay/raw");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("x-other"), QByteArray("o"));
        QVERIFY(!a.headers.contains("x-secret"));
        QVERIFY(!a.headers.contains("transfer-encoding"));
        QCOMPARE(a.body, QByteArray("ok"));
    }

    // A client that names its own encoding keeps it; identity is filled in only where the header
    // is absent.
    void relayKeepsTheClientsEncoding()
    {
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/relay/echo", "Accept-Encoding: gzip\r\n");
        QVERIFY(a.body.contains("accept-encoding: gzip\n"));
        QVERIFY(!a.body.contains("identity"));
    }

    void relayStatusesAndBodies()
    {
        RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/relay/missing");
        QCOMPARE(a.status, 404);
        QCOMPARE(a.body, QByteArray("nothing here"));

        // The length is unknown to the relay as well, so its client also learns the end from the
        // close.
        a = RawHttpClient::get(m_server.port(), "/relay/unsized");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("connection"), QByteArray("close"));
        QCOMPARE(a.body, QByteArray("part1-part2"));

        // The range is passed on and the upstream does the cutting: bytes 100 to 199 are 100
        // bytes, and its 206 and Content-Range come back unchanged.
        a = RawHttpClient::get(m_server.port(), "/relay/file", "Range: bytes=100-199\r\n");
        QCOMPARE(a.status, 206);
        QCOMPARE(a.header("content-range"), "bytes 100-199/" + QByteArray::number(m_fileData.size()));
        QCOMPARE(a.body, m_fileData.mid(100, 100));

        a = RawHttpClient::get(m_server.port(), "/relay/file");
        QVERIFY(a.body == m_fileData);

        // Qt follows the redirect; the client sees the final answer.
        a = RawHttpClient::get(m_server.port(), "/relay/redirect");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("x-up"), QByteArray("1"));
    }

    // The filter works byte by byte, so the result does not depend on how the body is cut into
    // chunks. finishBody adds its byte once, after the last chunk. The 11 bytes become 12, which
    // contradicts no header because /unsized announces no length.
    void relayTransformsChunks()
    {
        m_relayOptions.filterChunk = [](const QByteArray &c) { return c.toUpper(); };
        m_relayOptions.finishBody = [] { return QByteArray("!"); };
        m_relayOptions.adjustHeaders = [](int &status, HttpHeaders &h) {
            status = 203;
            h.emplaceBack("X-Added", "yes");
        };
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/relay/unsized");
        QCOMPARE(a.status, 203);
        QCOMPARE(a.header("x-added"), QByteArray("yes"));
        QCOMPARE(a.body, QByteArray("PART1-PART2!"));
    }

    // The connection fails before any upstream head has come, so the relay is still free to answer
    // with a status of its own.
    void relayUnreachableUpstreamAnswers500()
    {
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/relay/closed");
        QCOMPARE(a.status, 500);
        QVERIFY(a.body.isEmpty());
        QVERIFY(waitUntil([&] { return m_relayOutcome.called; }));
        QVERIFY(!m_relayOutcome.ok);
        QVERIFY(!m_relayOutcome.error.isEmpty());
    }

    void relayTruncatedUpstreamDropsTheClient()
    {
        // Promises 1000 bytes, sends 10 and hangs up 100 ms later.
        LoopbackHttpServer raw([](const LoopbackRequest &) {
            return LoopbackResponse::verbatimPieces({"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789"}, 100);
        });
        m_rawPort = raw.port();
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/relay/raw");
        // The head and its 200 have been passed on by the time the upstream hangs up. The relay
        // can no longer change the status, so the early close after 10 of 1000 bytes is how the
        // client learns of the failure.
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("content-length"), QByteArray("1000"));
        QCOMPARE(a.body, QByteArray("0123456789"));
        QVERIFY(a.closedByServer);
        QVERIFY(waitUntil([&] { return m_relayOutcome.called; }));
        QVERIFY(!m_relayOutcome.ok);
    }

    // Whatever the upstream client says, a body shorter than its announced length is a failure;
    // a HEAD answer or a 204/304 announces a length without a body.
    void relayChecksTheAnnouncedLength_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("short body") << QByteArray("GET") << 200 << QByteArray("0123456789") << false;
        // Exactly the 1000 bytes that the scripted header announces.
        QTest::newRow("whole body") << QByteArray("GET") << 200 << QByteArray(1000, 'x') << true;
        QTest::newRow("HEAD") << QByteArray("HEAD") << 200 << QByteArray() << true;
        QTest::newRow("not modified") << QByteArray("GET") << 304 << QByteArray() << true;
    }
    void relayChecksTheAnnouncedLength()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        HttpServer server;
        // Empty until the relay reports, which keeps "not finished yet" apart from a reported
        // failure.
        std::optional<bool> outcome;
        server.addRoute("/scripted", [&](const HttpServerRequest &, HttpResponseWriter *w) {
            StreamRelay::Options o;
            o.onFinished = [&outcome](bool finishedOk, const QString &) { outcome = finishedOk; };
            auto *upstream = new ScriptedUpstream(status, {{"Content-Length", "1000"}}, body);
            StreamRelay::start(upstream, w, o);
        });
        QVERIFY(server.listen(QHostAddress::LocalHost));
        RawHttpClient c(server.port());
        QVERIFY(c.connectToServer());
        c.send(method + " /scripted HTTP/1.1\r\nHost: x\r\n\r\n");
        // The verdict comes from onFinished, so the test waits for that and does not read the
        // client's answer, which in the short row never reaches its announced length.
        QVERIFY(waitUntil([&] { return outcome.has_value(); }, 10000));
        QCOMPARE(*outcome, ok);
    }

    void relaySilentUpstreamTimesOut()
    {
        LoopbackHttpServer raw([](const LoopbackRequest &) { // accepts and never answers
            LoopbackResponse r;
            r.stall = true;
            return r;
        });
        m_rawPort = raw.port();
        // No head ever comes, so this limit ends the relay. The client can still get a 500 as
        // nothing was sent to it, and the error text must name the 300 ms.
        m_relayOptions.headersTimeoutMs = 300;
        const RawHttpAnswer a = RawHttpClient::get(m_server.port(), "/relay/raw");
        QCOMPARE(a.status, 500);
        QVERIFY(waitUntil([&] { return m_relayOutcome.called; }));
        QVERIFY(!m_relayOutcome.ok);
        QVERIFY(m_relayOutcome.error.contains("300"));
    }

    void clientLeavingAbortsTheRelay()
    {
        // A long upstream body; the client leaves after the first bytes.
        RawHttpClient c(m_server.port());
        QVERIFY(c.connectToServer());
        // A small buffer makes the client stop reading early, so data backs up on the way while
        // the relay is still running.
        c.socket().setReadBufferSize(4096);
        c.send("GET /relay/endless HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(waitUntil([&] { return c.socket().bytesAvailable() > 0; }, 10000));
        // Drops the connection at once, without a proper end. The upstream body never ends, so the
        // relay can finish only by noticing that its client is gone.
        c.socket().abort();
        QVERIFY(waitUntil([&] { return m_relayOutcome.called; }, 10000));
        QVERIFY(!m_relayOutcome.ok);
    }

private:
    // Picked once, when the test object is made, and used by /relay/closed for the whole run.
    quint16 m_closedPort = refusedLoopbackPort();
    quint16 m_rawPort = 0;
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_http_server.moc"
