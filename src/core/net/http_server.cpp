#include "core/net/http_server.h"

#include "core/net/http_request_reader.h"
#include "core/net/http_response_writer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

QByteArray HttpServerRequest::header(QByteArrayView name) const
{
    for (const auto &h : headers)
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool HttpServerRequest::hasHeader(QByteArrayView name) const
{
    for (const auto &h : headers)
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// Bytes taken from a connection per read while a request is being read.
constexpr qint64 kReadBlock = 16 * 1024;
// What Qt may buffer from a connection while its answer is being written (the kernel holds the rest).
constexpr qint64 kSocketReadBuffer = 64 * 1024;
// After refusing a request, what is still read and dropped so that the refusal reaches the
// client (closing with unread bytes would reset the connection and lose it).
constexpr qint64 kMaxDrainBytes = 256 * 1024;

// The path of a request target: "/a%20b?q" gives "/a b"; an absolute address gives its path.
QUrl targetUrl(const QByteArray &target)
{
    if (target == "*")
        return QUrl(QStringLiteral("*"));
    return QUrl::fromEncoded(target);
}

} // namespace

// One client connection: reads its requests one at a time and hands each to the server.
// A child of the socket, so it goes with it.
class HttpServerConnection : public QObject
{
public:
    HttpServerConnection(HttpServer *server, QTcpSocket *socket, const HttpServerLimits &limits)
        : QObject(socket),
          m_server(server),
          m_socket(socket),
          m_limits(limits),
          m_reader(limits.maxHeadBytes, [server = QPointer<HttpServer>(server)](const HttpRequestReader::Request &head) {
              return server ? server->bodyLimitFor(targetUrl(head.target).path(QUrl::FullyDecoded)) : 0;
          })
    {
        socket->setReadBufferSize(kSocketReadBuffer);
        connect(socket, &QTcpSocket::readyRead, this, &HttpServerConnection::onReadyRead);
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        connect(&m_timer, &QTimer::timeout, this, &HttpServerConnection::onTimeout);
        m_timer.start(m_limits.requestTimeoutMs);
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, &HttpServerConnection::readRequests, Qt::QueuedConnection);
    }

private:
    void onReadyRead()
    {
        if (m_draining) {
            drain();
            return;
        }
        if (m_answer) {
            // A request pipelined behind an answer still being written: that answer is the
            // connection's last (the bytes stay unread; the client asks again).
            if (!m_answer->isFinished())
                m_answer->setCloseAfter();
            return;
        }
        readRequests();
    }

    void readRequests()
    {
        while (!m_answer && !m_draining && m_socket->state() == QAbstractSocket::ConnectedState) {
            HttpRequestReader::Request request;
            switch (m_reader.next(&request)) {
            case HttpRequestReader::Result::Ready:
                m_timer.stop();
                dispatch(std::move(request));
                return; // the next request is read once this answer is done
            case HttpRequestReader::Result::Failed:
                refuse(m_reader.errorStatus());
                return;
            case HttpRequestReader::Result::NeedMore: {
                const QByteArray bytes = m_socket->read(kReadBlock);
                if (bytes.isEmpty())
                    return;
                m_reader.append(bytes);
                break;
            }
            }
        }
    }

    void dispatch(HttpRequestReader::Request in)
    {
        HttpServerRequest request;
        request.method = std::move(in.method);
        request.url = targetUrl(in.target);
        request.path = request.url.path(QUrl::FullyDecoded);
        request.rawQuery = request.url.query(QUrl::FullyEncoded).toLatin1();
        request.headers = std::move(in.headers);
        request.body = std::move(in.body);
        request.remoteAddress = m_socket->peerAddress();

        auto *writer = new HttpResponseWriter(m_socket, request.isHead(), !in.keepAlive);
        m_answer = writer;
        m_answeredOne = true;
        connect(writer, &QObject::destroyed, this, &HttpServerConnection::onAnswerDone);
        if (m_server)
            m_server->dispatch(request, writer);
        else
            writer->respond(503);
    }

    void onAnswerDone()
    {
        m_answer = nullptr;
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        m_timer.start(m_limits.requestTimeoutMs);
        readRequests(); // a request may already wait in the buffers
    }

    void onTimeout()
    {
        if (m_answer || m_draining)
            return;
        // A request begun and not finished in time is told so; an idle connection just ends.
        if (m_reader.hasPartialRequest() || m_socket->bytesAvailable() > 0 || !m_answeredOne)
            refuse(408);
        else
            m_socket->disconnectFromHost();
    }

    // Answers the status, then closes the connection once the client has it.
    void refuse(int status)
    {
        m_timer.stop();
        m_draining = true;
        const QByteArray reason = HttpResponseWriter::reasonPhrase(status);
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->flush();
        connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpServerConnection::halfClose);
        halfClose();
        // Whatever happens, the connection is gone after one more request time-out.
        QTimer::singleShot(m_limits.requestTimeoutMs, Qt::PreciseTimer, m_socket, [socket = m_socket] { socket->abort(); });
        drain();
    }

    void halfClose()
    {
        if (m_socket->bytesToWrite() > 0 || m_halfClosed)
            return;
        m_halfClosed = true;
#ifdef Q_OS_UNIX
        // Our side is done; the client's remaining bytes are read and dropped until it closes.
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
#else
        m_socket->disconnectFromHost();
#endif
    }

    void drain()
    {
        const QByteArray dropped = m_socket->readAll();
        m_drained += dropped.size();
        if (m_drained > kMaxDrainBytes)
            m_socket->abort();
    }

    QPointer<HttpServer> m_server;
    QTcpSocket *m_socket;
    HttpServerLimits m_limits;
    HttpRequestReader m_reader;
    QTimer m_timer;
    QPointer<HttpResponseWriter> m_answer;
    bool m_answeredOne = false;
    bool m_draining = false;
    bool m_halfClosed = false;
    qint64 m_drained = 0;
};

HttpServer::HttpServer(QObject *parent) : QObject(parent) {}

HttpServer::~HttpServer()
{
    close();
}

void HttpServer::addRoute(const QString &path, Handler handler, Body body)
{
    m_routes.append({path, false, std::move(handler), body});
}

void HttpServer::addPrefixRoute(const QString &prefix, Handler handler, Body body)
{
    m_routes.append({prefix, true, std::move(handler), body});
}

void HttpServer::setFallback(Handler handler) { m_fallback = std::move(handler); }

void HttpServer::setRequestFilter(Filter filter) { m_filter = std::move(filter); }

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    close();
    m_error.clear();
    auto *tcp = new QTcpServer();
    if (!tcp->listen(address, port)) {
        m_error = tcp->errorString();
        delete tcp;
        return false;
    }
    connect(tcp, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
    connect(tcp, &QTcpServer::acceptError, this, &HttpServer::onAcceptError);
    m_tcp = tcp;
    return true;
}

void HttpServer::acceptConnections()
{
    if (!m_tcp)
        return;
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        if (m_connections >= m_limits.maxConnections
            || m_connectionsPerAddress.value(address) >= m_limits.maxConnectionsPerAddress) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        ++m_connectionsPerAddress[address];
        connect(socket, &QObject::destroyed, this, [this, address, generation = m_generation] {
            if (generation != m_generation)
                return;
            --m_connections;
            if (--m_connectionsPerAddress[address] <= 0)
                m_connectionsPerAddress.remove(address);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        new HttpServerConnection(this, socket, m_limits);
    }
}

void HttpServer::onAcceptError()
{
    if (!m_tcp)
        return;
    // Out of descriptors (or another refusal): trying again at once would only spin.
    QPointer<QTcpServer> tcp = m_tcp;
    tcp->pauseAccepting();
    emit serverError(tcp->errorString());
    QTimer::singleShot(m_limits.acceptRetryMs, tcp, [tcp] {
        if (tcp)
            tcp->resumeAccepting();
    });
}

bool HttpServer::isListening() const { return m_tcp && m_tcp->isListening(); }

QHostAddress HttpServer::address() const { return m_tcp ? m_tcp->serverAddress() : QHostAddress(); }

quint16 HttpServer::port() const { return m_tcp && m_tcp->isListening() ? m_tcp->serverPort() : 0; }

void HttpServer::close()
{
    if (m_tcp) {
        m_tcp->close();
        // Drop open connections; their writers, relays and file senders go with the sockets.
        const auto sockets = m_tcp->findChildren<QTcpSocket *>();
        for (QTcpSocket *s : sockets)
            s->abort();
        m_tcp->deleteLater(); // may be inside one of its connections' callbacks
    }
    m_tcp = nullptr;
    ++m_generation;
    m_connections = 0;
    m_connectionsPerAddress.clear();
}

const HttpServer::Route *HttpServer::routeFor(const QString &path) const
{
    for (const Route &route : m_routes) {
        const bool match = route.prefix ? path.startsWith(route.path) : path == route.path;
        if (match)
            return &route;
    }
    return nullptr;
}

qint64 HttpServer::bodyLimitFor(const QString &path) const
{
    const Route *route = routeFor(path);
    return route && route->body == Body::Accepted ? m_limits.maxBodyBytes : 0;
}

void HttpServer::dispatch(const HttpServerRequest &request, HttpResponseWriter *writer)
{
    if (m_filter && m_filter(request, writer))
        return;
    if (const Route *route = routeFor(request.path)) {
        // A copy: the handler may change the routes.
        const Handler handler = route->handler;
        handler(request, writer);
        return;
    }
    if (m_fallback)
        m_fallback(request, writer);
    else
        writer->respond(404);
}
