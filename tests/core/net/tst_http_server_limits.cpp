// What a hostile client on the network can make the HTTP server hold: the size of a request's
// head and body, the time it may take to send one, and how many connections it may keep open.
// Every case runs on raw sockets on 127.0.0.1 (and 127.0.0.2/3 as other client addresses).
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "raw_http_client.h"
#include "test_helpers.h"

#include <QTest>
#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The result, blank line included, is exactly total bytes long, which lets a row sit on the limit
// or one byte past it. For "GET /a HTTP/1.1" and 16384 the fixed start takes 26 bytes, the
// filler's name 10 and the ending 4, so 16344 bytes of 'f' are added.
QByteArray headOfSize(const QByteArray &requestLine, qsizetype total)
{
    QByteArray head = requestLine + "\r\nHost: x\r\n";
    const QByteArray filler = "X-Filler: ";
    const qsizetype room = total - head.size() - filler.size() - 4; // its CRLF and the blank line
    // A total smaller than the fixed parts makes room negative; it then counts as zero and the
    // head comes out longer than asked for.
    return head + filler + QByteArray(qMax<qsizetype>(room, 0), 'f') + "\r\n\r\n";
}

// A client connection opened with plain system calls, so that it needs no descriptor once the
// process has none left.
class SystemClient
{
public:
    // The connect blocks, but on loopback the kernel completes it through the listening socket's
    // backlog, so it succeeds before the server has accepted anything.
    explicit SystemClient(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
        // Switched to non-blocking only after connecting: a non-blocking connect could return
        // before its result is known, and m_connected would then be false for a connection still
        // being made.
        if (m_fd >= 0)
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    ~SystemClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connected() const { return m_connected; }
    // The result is dropped, so a short write is not continued; this suits the one small request
    // sent here. The "!" is there because some compilers still warn about an ignored result behind
    // a plain void cast.
    void send(const QByteArray &bytes) { (void)!::write(m_fd, bytes.constData(), size_t(bytes.size())); }
    // Each call makes one read of at most 4096 bytes and returns everything collected so far, so
    // it is meant to be polled. When nothing is waiting or the peer has closed, the collected
    // bytes are returned unchanged.
    QByteArray received()
    {
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0)
            m_received.append(buffer, qsizetype(n));
        return m_received;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    QByteArray m_received;
};

// While it lives, the process can open no further descriptor.
class DescriptorsExhausted
{
public:
    // Relies on the POSIX rule that dup returns the lowest free number. If 0 to 11 are open, it
    // returns 12; with the soft limit at 12 a new descriptor would need a number below 12, and all
    // of those are taken. Descriptors already open keep working. Descriptor 0 has to be open for
    // this.
    DescriptorsExhausted()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        // Starting from the old values keeps the hard limit as it was, which is what allows an
        // unprivileged process to raise the soft limit again in the destructor.
        rlimit low = m_old;
        low.rlim_cur = rlim_t(lowestFree); // every descriptor below it is taken
        // The second dup has to fail, which shows that the limit really bites and was not merely
        // accepted.
        m_ok = ::setrlimit(RLIMIT_NOFILE, &low) == 0 && ::dup(0) < 0;
    }
    // Runs on an early return from a failed QVERIFY as well, so later cases get their descriptors
    // back.
    ~DescriptorsExhausted() { ::setrlimit(RLIMIT_NOFILE, &m_old); }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
};

// Only bytes still unread in the socket count. A test that has already read one answer can
// therefore use it to show that nothing more followed before the close.
bool closedWithoutAnswer(RawHttpClient &c)
{
    if (!waitUntil([&] { return c.socket().state() == QAbstractSocket::UnconnectedState; }, 10000))
        return false;
    return c.socket().readAll().isEmpty();
}

} // namespace

// Each case builds its own server through serverWith, so limits and connection counts do not carry
// over from one case or data row to the next. Clients then send bytes that stay within a limit,
// pass it or stop halfway, and the case checks both the answer and what becomes of the connection.
class TestHttpServerLimits : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpServer> serverWith(const HttpServerLimits &limits)
    {
        auto server = std::make_unique<HttpServer>();
        // Set before listen, so that the first connection already falls under these limits.
        server->setLimits(limits);
        server->addRoute("/a", [](const HttpServerRequest &, HttpResponseWriter *w) { w->respond(200, {}, "a"); });
        // Answers with the size of the body as the handler received it, so a chunked request shows
        // its decoded length. "/a" is registered without Body::Accepted, which is what the rows
        // expecting 413 for a ten-byte body depend on.
        server->addRoute(
            "/upload",
            [](const HttpServerRequest &r, HttpResponseWriter *w) { w->respond(200, {}, QByteArray::number(r.body.size())); },
            HttpServer::Body::Accepted);
        // A failed listen becomes a null pointer, which each test has to check before it asks for
        // the port.
        if (!server->listen(QHostAddress::LocalHost))
            return nullptr;
        return server;
    }

private slots:
    void requestSizes_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // These two sizes must match the defaults of HttpServerLimits, because requestSizes starts
        // its server with a default-constructed value.
        const qsizetype head = 16 * 1024;
        const qsizetype body = 64 * 1024;
        QTest::newRow("head at the limit") << headOfSize("GET /a HTTP/1.1", head) << 200 << QByteArray("a");
        QTest::newRow("head over the limit") << headOfSize("GET /a HTTP/1.1", head + 1) << 431 << QByteArray();
        // The header line never ends, so the server has to answer from the amount it holds instead
        // of waiting for a line break. The next row does the same with the request line.
        QTest::newRow("long header line") << QByteArray("GET /a HTTP/1.1\r\nX: " + QByteArray(100 * 1024, 'x'))
                                             << 431 << QByteArray();
        QTest::newRow("long request line") << QByteArray("GET /" + QByteArray(100 * 1024, 'x')) << 431 << QByteArray();
        QTest::newRow("body where none is taken")
            << QByteArray("POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n0123456789") << 413 << QByteArray();
        QTest::newRow("chunked body where none is taken")
            << QByteArray("POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n") << 413
            << QByteArray();
        QTest::newRow("body at the limit")
            << QByteArray("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body) + "\r\n\r\n"
                          + QByteArray(body, 'b'))
            << 200 << QByteArray::number(body);
        // Only the head is sent, announcing 65537 bytes. The 413 must come from the announced
        // length, since the body never follows.
        QTest::newRow("body over the limit")
            << QByteArray("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body + 1) + "\r\n\r\n")
            << 413 << QByteArray();
        // The first size carries an extension, which must not count as data: 3 + 2 bytes give "5".
        QTest::newRow("chunked body")
            << QByteArray("POST /upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n2\r\nde\r\n0\r\n\r\n")
            << 200 << QByteArray("5");
        // Hexadecimal 10001 is 65537, one more than the limit of 65536. No chunk data follows, so
        // the size line alone must bring the refusal.
        QTest::newRow("chunked body over the limit")
            << QByteArray("POST /upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10001\r\n") << 413 << QByteArray();
        QTest::newRow("conflicting lengths")
            << QByteArray("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab") << 400
            << QByteArray();
        // The chunked part is well formed by itself; the request is refused because two headers
        // describe its length in different ways.
        QTest::newRow("length beside chunked")
            << QByteArray("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
            << 400 << QByteArray();
        QTest::newRow("malformed request line") << QByteArray("GET  /a HTTP/1.1\r\nHost: x\r\n\r\n") << 400 << QByteArray();
        QTest::newRow("space before colon") << QByteArray("GET /a HTTP/1.1\r\nHost : x\r\n\r\n") << 400 << QByteArray();
        QTest::newRow("other version") << QByteArray("GET /a HTTP/2.0\r\nHost: x\r\n\r\n") << 505 << QByteArray();
    }
    void requestSizes()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const auto server = serverWith({});
        QVERIFY(server);
        RawHttpClient c(server->port());
        QVERIFY(c.connectToServer());
        c.send(request);
        const RawHttpAnswer a = c.readAnswer();
        QCOMPARE(a.status, status);
        QCOMPARE(a.body, body);
        // A refused request also ends its connection: the answer has to announce the close and the
        // socket has to follow. After a 200 the connection may stay open, so nothing is checked
        // there.
        if (status != 200) {
            QCOMPARE(a.header("connection"), QByteArray("close"));
            QVERIFY(waitUntil([&] { return c.socket().state() == QAbstractSocket::UnconnectedState; }, 10000));
        }
    }

    void slowRequestsTimeOut_data()
    {
        QTest::addColumn<QByteArray>("partial");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("half a head") << QByteArray("GET /a HTTP/1.1\r\nHost: x\r\n");
        // Five of the ten announced bytes arrive, so the time limit has to cover the body as well
        // as the head.
        QTest::newRow("half a body") << QByteArray("POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n01234");
    }
    void slowRequestsTimeOut()
    {
        QFETCH(QByteArray, partial);
        HttpServerLimits limits;
        limits.requestTimeoutMs = 50;
        const auto server = serverWith(limits);
        QVERIFY(server);
        RawHttpClient c(server->port());
        QVERIFY(c.connectToServer());
        c.send(partial);
        const RawHttpAnswer a = c.readAnswer();
        // Even a client that sent nothing gets a 408, as long as no request on this connection has
        // been answered yet.
        QCOMPARE(a.status, 408);
        QVERIFY(waitUntil([&] { return c.socket().state() == QAbstractSocket::UnconnectedState; }, 10000));
    }

    // Same 50 ms as for slow requests, but here one request was already answered. The idle
    // connection must close without a 408, which a client could mistake for the answer to its next
    // request.
    void idleConnectionAfterAnAnswerEndsQuietly()
    {
        HttpServerLimits limits;
        limits.requestTimeoutMs = 50;
        const auto server = serverWith(limits);
        QVERIFY(server);
        RawHttpClient c(server->port());
        QVERIFY(c.connectToServer());
        c.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(c.readAnswer().status, 200);
        QVERIFY(closedWithoutAnswer(c));
    }

    void connectionCounts()
    {
        HttpServerLimits limits;
        limits.maxConnectionsPerAddress = 3;
        limits.maxConnections = 5;
        const auto server = serverWith(limits);
        QVERIFY(server);
        // Binding before the connect fixes the source address, which is what the server counts by.
        auto open = [&](const char *from) {
            auto c = std::make_unique<RawHttpClient>(server->port());
            c->socket().bind(QHostAddress(QString::fromLatin1(from)));
            return c;
        };
        // Served connections, from two addresses; each proves it is counted by being answered.
        std::vector<std::unique_ptr<RawHttpClient>> kept;
        for (const char *from : {"127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.2"}) {
            kept.push_back(open(from));
            QVERIFY(kept.back()->connectToServer());
            kept.back()->send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
            QCOMPARE(kept.back()->readAnswer().status, 200);
        }
        auto overAddress = open("127.0.0.1");
        // A connect that fails is accepted as a refusal too. If it succeeds, because the kernel
        // finished the handshake first, the server must close without answering.
        if (overAddress->connectToServer()) {
            overAddress->send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
            QVERIFY(closedWithoutAnswer(*overAddress));
        }
        // This address holds no connection yet, so only the total of five can turn it away.
        auto overTotal = open("127.0.0.3");
        if (overTotal->connectToServer()) {
            overTotal->send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
            QVERIFY(closedWithoutAnswer(*overTotal));
        }
        // A connection that ends frees its place.
        kept.front()->socket().abort();
        kept.erase(kept.begin());
        // The server learns of the abort some time later, so a new connection is tried until one
        // is served. A failed try is destroyed when the lambda returns and does not keep a place
        // itself.
        QVERIFY(waitUntil([&] {
            auto again = open("127.0.0.1");
            if (!again->connectToServer())
                return false;
            again->send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
            return again->readAnswer(false, 2000).status == 200;
        }, 10000));
    }

    // With no descriptor left, a connection cannot be accepted: the server reports it once and
    // waits (it never retries in a busy loop), then accepts again once descriptors are free.
    void acceptingWaitsWhenDescriptorsRunOut()
    {
        HttpServerLimits limits;
        // Ten minutes is far longer than the waits below, so this server has no reason to report a
        // second error. The other one, with 20 ms, shows the recovery.
        limits.acceptRetryMs = 10 * 60 * 1000; // no retry within this part
        auto waiting = serverWith(limits);
        limits.acceptRetryMs = 20;
        auto retrying = serverWith(limits);
        QVERIFY(waiting && retrying);
        int waitingErrors = 0, retryingErrors = 0;
        connect(waiting.get(), &HttpServer::serverError, this, [&] { ++waitingErrors; });
        connect(retrying.get(), &HttpServer::serverError, this, [&] { ++retryingErrors; });
        // Both connect before events are processed again, so they wait unaccepted in the backlogs
        // when the descriptors run out. Their own descriptors are open by then.
        SystemClient first(waiting->port()), second(retrying->port());
        QVERIFY(first.connected() && second.connected());
        {
            DescriptorsExhausted exhausted;
            QVERIFY(exhausted.ok());
            QVERIFY(waitUntil([&] { return waitingErrors > 0 && retryingErrors > 0; }, 10000));
            // Gives a server that retries on every pass of the event loop 200 chances to raise the
            // count. Only the waiting server is held to one error, as the other may retry and fail
            // again meanwhile.
            for (int round = 0; round < 200; ++round)
                QCoreApplication::processEvents();
            QCOMPARE(waitingErrors, 1);
        }
        // Descriptors are free again: the waiting connection of the retrying server is served.
        second.send("GET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // The body "a" straight after the blank line shows that the handler's answer arrived, not
        // just a head.
        QVERIFY(waitUntil([&] { return second.received().contains("\r\n\r\na"); }, 10000));
    }
};

QTEST_GUILESS_MAIN(TestHttpServerLimits)
#include "tst_http_server_limits.moc"
