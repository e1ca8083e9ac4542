/*
 * Listens on a loopback port, reads one request per connection and answers it from a table of path
 * prefixes. Bytes arriving on a socket collect in a per-connection buffer until the headers and
 * the declared body are complete; the request is then parsed, recorded and passed to respond(),
 * which picks a handler and sends its answer at once, later or not at all. Everything runs through
 * Qt signals, so the thread that owns the server must keep its event loop turning for an answer to
 * go out.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests: stands in for the portal
// and for playlist and guide hosts. Each request is answered by the handler of
// the longest matching path prefix; an answer can be delayed or never sent
// (the connection is accepted and left hanging).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

struct FakeRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
};

struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;     // answer after this long
    bool stall = false;  // never answer
};

class FakeHttpServer : public QObject
{
public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;

    FakeHttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
        // Port 0 lets the system pick a free port, so servers can run side by side; baseUrl()
        // reports the one chosen.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    ~FakeHttpServer() override
    {
        // Ends stalled connections too; entries whose socket is already deleted are null and
        // skipped.
        for (auto &s : m_sockets)
            if (s)
                s->abort();
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Registering the same prefix again replaces its handler, so a test can change an answer
    // midway.
    void on(const QString &pathPrefix, Handler handler) { m_handlers[pathPrefix] = std::move(handler); }
    void onJson(const QString &pathPrefix, int status, const QByteArray &body)
    {
        on(pathPrefix, [status, body](const FakeRequest &) { return FakeResponse{status, body}; });
    }
    void clearHandlers() { m_handlers.clear(); }

    QList<FakeRequest> requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString &pathPrefix) const
    {
        QList<FakeRequest> out;
        for (const auto &r : m_requests)
            if (r.path.startsWith(pathPrefix))
                out << r;
        return out;
    }
    void clearRequests() { m_requests.clear(); }

private:
    struct Pending
    {
        QByteArray buffer;
        bool done = false;
    };

    void accept(QTcpSocket *socket)
    {
        m_sockets << socket;
        // Shared with the readyRead lambda, so the buffer lives as long as that connection does.
        auto pending = std::make_shared<Pending>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] {
            pending->buffer += socket->readAll();
            if (pending->done)
                return;
            // Headers may arrive in pieces; each readyRead searches the whole buffer again until
            // the blank line is there.
            const int headerEnd = pending->buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            FakeRequest request;
            const QList<QByteArray> lines = pending->buffer.left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            const int length = request.headers.value("content-length", "0").toInt();
            // With headerEnd 50 and a length of 10, 64 bytes are needed: the 4 are the blank
            // line's CRLF pairs. A missing length counts as 0.
            if (pending->buffer.size() < headerEnd + 4 + length)
                return;
            pending->done = true;
            request.body = pending->buffer.mid(headerEnd + 4, length);
            // The host is a filler that lets QUrl split path from query. The path comes out
            // percent-decoded, while target stays as sent.
            const QUrl url(QStringLiteral("http://x") + QString::fromLatin1(request.target));
            request.path = url.path();
            request.query = QUrlQuery(url);
            // Recorded before answering, so unmatched and stalled requests show up in requests()
            // as well.
            m_requests << request;
            respond(socket, request);
        });
    }

    void respond(QTcpSocket *socket, const FakeRequest &request)
    {
        FakeResponse response{404, "{}"};
        auto best = m_handlers.cend();
        // For "/api/lists/3", the prefix "/api/lists" beats "/api". Matching is on plain text, so
        // "/api" also takes "/apix".
        for (auto it = m_handlers.cbegin(); it != m_handlers.cend(); ++it)
            if (request.path.startsWith(it.key()) && (best == m_handlers.cend() || it.key().size() >= best.key().size()))
                best = it;
        if (best != m_handlers.cend())
            response = best.value()(request);
        if (response.stall)
            return;
        // The client may hang up during the delay and the socket be deleted; the guard then turns
        // null.
        QPointer<QTcpSocket> guard(socket);
        auto send = [guard, response] {
            if (!guard)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
            out += "Content-Type: " + response.contentType + "\r\n";
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += response.body;
            guard->write(out);
            // Closes only after the pending bytes are written, whereas abort() would drop them.
            guard->disconnectFromHost();
        };
        // With this as context, the timer's call is dropped if the server is destroyed first.
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, this, send);
        else
            send();
    }

    QTcpServer m_server;
    QMap<QString, Handler> m_handlers;
    QList<FakeRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
