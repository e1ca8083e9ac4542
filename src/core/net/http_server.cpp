#include "core/net/http_server.h"

#include "core/net/http_response_writer.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTcpSocket>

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

QByteArray methodName(QHttpServerRequest::Method m)
{
    using M = QHttpServerRequest::Method;
    switch (m) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

HttpServerRequest convert(const QHttpServerRequest &r)
{
    HttpServerRequest out;
    out.method = methodName(r.method());
    out.url = r.url();
    out.path = out.url.path(QUrl::FullyDecoded);
    out.rawQuery = out.url.query(QUrl::FullyEncoded).toLatin1();
    out.headers = r.headers();
    out.body = r.body();
    out.remoteAddress = r.remoteAddress();
    return out;
}

} // namespace

// The one place that knows Qt HttpServer's request hook (its signature changes in Qt 6.5,
// where the socket is no longer handed out).
class HttpServerAdapter : public QAbstractHttpServer
{
public:
    explicit HttpServerAdapter(HttpServer *owner) : QAbstractHttpServer(nullptr), m_owner(owner) {}

protected:
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        if (m_owner)
            m_owner->dispatch(convert(request), socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
#else
#error "Port HttpServerAdapter to the Qt 6.5 request hook"
#endif

private:
    QPointer<HttpServer> m_owner;
};

HttpServer::HttpServer(QObject *parent) : QObject(parent) {}

HttpServer::~HttpServer()
{
    close();
}

void HttpServer::addRoute(const QString &path, Handler handler)
{
    m_routes.append({path, false, std::move(handler)});
}

void HttpServer::addPrefixRoute(const QString &prefix, Handler handler)
{
    m_routes.append({prefix, true, std::move(handler)});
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
    connect(tcp, &QTcpServer::acceptError, this, [this, tcp] { emit serverError(tcp->errorString()); });
    auto *adapter = new HttpServerAdapter(this);
    adapter->bind(tcp); // takes the TCP server as its child
    m_adapter = adapter;
    m_tcp = tcp;
    return true;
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
    }
    if (m_adapter)
        m_adapter->deleteLater(); // may be inside one of its own request callbacks
    m_adapter = nullptr;
    m_tcp = nullptr;
}

void HttpServer::dispatch(HttpServerRequest request, QTcpSocket *socket)
{
    // A request pipelined behind an answer that is still being written cannot be answered
    // in order: finish the current answer and close, the client asks again.
    const auto writers = socket->findChildren<HttpResponseWriter *>(Qt::FindDirectChildrenOnly);
    for (HttpResponseWriter *w : writers) {
        if (!w->isFinished()) {
            w->setCloseAfter();
            return;
        }
    }
    const bool clientCloses = request.header("connection").toLower().contains("close");
    auto *writer = new HttpResponseWriter(socket, request.isHead(), clientCloses);
    if (m_filter && m_filter(request, writer))
        return;
    for (const Route &route : std::as_const(m_routes)) {
        const bool match = route.prefix ? request.path.startsWith(route.path) : request.path == route.path;
        if (match) {
            route.handler(request, writer);
            return;
        }
    }
    if (m_fallback)
        m_fallback(request, writer);
    else
        writer->respond(404);
}
