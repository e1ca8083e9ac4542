#pragma once
// The one HTTP/1.1 server the tests run on 127.0.0.1 (a portal, a playlist or
// guide host, a media origin, an upstream with broken framing). It listens as
// soon as it exists. A request goes to the handler of its exact path, else of its
// longest path prefix, else to the fallback handler (404 when there is none). An
// answer can wait before its status line or its body, come close-delimited, come
// in timed pieces (once or endlessly), be written verbatim as the test wrote it,
// be cut short (fewer bytes than announced, a chunked body without its last chunk),
// or never come (the connection is accepted and left hanging). One request per
// connection; the server closes it after answering unless told to keep it open.
// A connection that does not open with a request (a TLS handshake) is noted and closed.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <functional>
#include <memory>

// A TCP port on 127.0.0.1 where nothing listens (connections are refused).
inline quint16 refusedLoopbackPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort(); // closed again when s goes away
}

struct LoopbackRequest
{
    QByteArray head;                       // request line and headers as sent, with the blank line
    QByteArray method;
    QByteArray target;                     // path and query as sent
    QString path;                          // decoded path, without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QUrl url() const { return QUrl(QString::fromUtf8("http://127.0.0.1" + target)); }
};

struct LoopbackResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers; // Content-Length is added unless set here
    QByteArray body;
    int headersDelayMs = 0;       // before the status line
    int bodyDelayMs = 0;          // between the headers and the body
    bool closeDelimited = false;  // no Content-Length: the body ends when the connection closes
    QList<QByteArray> chunks;     // when set: sent one by one, chunkIntervalMs apart, close-delimited
    int chunkIntervalMs = 0;
    bool endless = false;         // with chunks: repeat them until the client goes away
    bool stall = false;           // never answer
    bool verbatim = false;        // body or chunks are the whole answer: no status line or headers added
    bool keepOpen = false;        // once everything is written, leave the connection open and silent

    static LoopbackResponse json(int status, const QByteArray &body)
    {
        return {status, {{"Content-Type", "application/json"}}, body};
    }
    // The file at root + path with HEAD and byte-range support (players seek in on-demand
    // files); 404 for anything that is not a file inside root.
    static LoopbackResponse file(const QString &root, const QString &path, const LoopbackRequest &request)
    {
        const QString rootPath = QFileInfo(root).canonicalFilePath();
        const QFileInfo info(root + QLatin1Char('/') + path);
        if (rootPath.isEmpty() || !info.isFile() || !info.canonicalFilePath().startsWith(rootPath + QLatin1Char('/')))
            return {404};
        QFile f(info.canonicalFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return {404};
        const QByteArray all = f.readAll();
        const qint64 size = all.size();
        qint64 first = 0, last = size - 1;
        int status = 200;
        const QByteArray range = request.headers.value("range");
        if (range.startsWith("bytes=")) {
            const QList<QByteArray> ends = range.mid(6).split('-');
            if (!ends.value(0).isEmpty()) {
                first = ends.value(0).toLongLong();
                if (!ends.value(1).isEmpty())
                    last = std::min(ends.value(1).toLongLong(), size - 1);
            } else {
                first = std::max<qint64>(0, size - ends.value(1).toLongLong());
            }
            if (first >= size)
                return {416, {{"Content-Range", "bytes */" + QByteArray::number(size)}}};
            status = 206;
        }
        LoopbackResponse r{status, {{"Content-Type", mediaType(path)}, {"Accept-Ranges", "bytes"}}};
        if (status == 206)
            r.headers.append({"Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                                   + QByteArray::number(size)});
        r.body = all.mid(first, last - first + 1);
        if (request.method == "HEAD") {
            r.headers.append({"Content-Length", QByteArray::number(r.body.size())});
            r.body.clear();
        }
        return r;
    }
    static QByteArray mediaType(const QString &path)
    {
        if (path.endsWith(QLatin1String(".m3u8")))
            return "application/vnd.apple.mpegurl";
        if (path.endsWith(QLatin1String(".ts")))
            return "video/mp2t";
        if (path.endsWith(QLatin1String(".mkv")))
            return "video/x-matroska";
        if (path.endsWith(QLatin1String(".mp4")))
            return "video/mp4";
        return "application/octet-stream";
    }

    // No answer at all, only the close: a kept-alive connection the server dropped.
    static LoopbackResponse closedWithoutAnswer()
    {
        LoopbackResponse r;
        r.verbatim = true;
        return r;
    }
    // A body cut short: the headers announce `announced` bytes (Content-Length) or a chunked
    // body, and the connection drops a moment after `body` (for chunked: one chunk, never the
    // last one), as a broken link does.
    static LoopbackResponse cutShort(const QByteArray &body, qint64 announced)
    {
        LoopbackResponse r{200, {{"Content-Length", QByteArray::number(announced)}}};
        r.chunks = {body};
        r.chunkIntervalMs = 100;
        return r;
    }
    static LoopbackResponse cutShortChunked(const QByteArray &body)
    {
        LoopbackResponse r{200, {{"Transfer-Encoding", "chunked"}}};
        r.chunks = {QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n"};
        r.chunkIntervalMs = 100;
        return r;
    }

    // A live source: the pieces again and again, intervalMs apart, until the client goes away.
    static LoopbackResponse endlessPieces(const QList<QByteArray> &pieces, int intervalMs, const QByteArray &contentType = {})
    {
        LoopbackResponse r;
        if (!contentType.isEmpty())
            r.headers = {{"Content-Type", contentType}};
        r.chunks = pieces;
        r.chunkIntervalMs = intervalMs;
        r.endless = true;
        return r;
    }

    // Exactly these bytes, piece by piece, intervalMs apart (framing and broken answers).
    static LoopbackResponse verbatimPieces(const QList<QByteArray> &pieces, int intervalMs = 0)
    {
        LoopbackResponse r;
        r.verbatim = true;
        r.chunks = pieces;
        r.chunkIntervalMs = intervalMs;
        return r;
    }
};

class LoopbackHttpServer : public QObject
{
public:
    using Handler = std::function<LoopbackResponse(const LoopbackRequest &)>;

    explicit LoopbackHttpServer(Handler fallbackHandler = {}) : m_fallback(std::move(fallbackHandler))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                accept(s);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    ~LoopbackHttpServer() override
    {
        for (const auto &s : m_sockets)
            if (s)
                s->abort();
    }

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    QUrl url(const QString &pathAndQuery) const { return QUrl(baseUrl() + pathAndQuery); }

    // Exact path (without query).
    void route(const QByteArray &path, Handler handler) { m_routes.insert(path, std::move(handler)); }
    // Every path that starts with the prefix; the longest prefix wins.
    void routePrefix(const QString &prefix, Handler handler) { m_prefixRoutes.insert(prefix, std::move(handler)); }
    void routePrefixJson(const QString &prefix, int status, const QByteArray &body)
    {
        routePrefix(prefix, [status, body](const LoopbackRequest &) { return LoopbackResponse::json(status, body); });
    }
    void fallback(Handler handler) { m_fallback = std::move(handler); }

    QList<LoopbackRequest> requests() const { return m_requests; }
    QList<LoopbackRequest> requestsTo(const QString &pathPrefix) const
    {
        QList<LoopbackRequest> out;
        for (const auto &r : m_requests)
            if (r.path.startsWith(pathPrefix))
                out << r;
        return out;
    }
    int requestCount(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : m_requests)
            if (r.target.split('?').first() == path)
                ++n;
        return n;
    }
    // Client connections still open (a client that went away is no longer counted).
    int openConnections() const
    {
        return int(std::count_if(m_sockets.cbegin(), m_sockets.cend(), [](const QPointer<QTcpSocket> &s) {
            return s && s->state() == QAbstractSocket::ConnectedState;
        }));
    }
    // First bytes of connections that did not open with an HTTP request.
    QList<QByteArray> otherOpenings() const { return m_otherOpenings; }
    void clearRequests()
    {
        m_requests.clear();
        m_otherOpenings.clear();
    }

private:
    struct Pending
    {
        QByteArray buffer;
        bool answered = false;
    };

    void accept(QTcpSocket *socket)
    {
        m_sockets << socket;
        auto pending = std::make_shared<Pending>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] {
            pending->buffer += socket->readAll();
            if (pending->answered)
                return;
            if (!pending->buffer.isEmpty() && !(pending->buffer.at(0) >= 'A' && pending->buffer.at(0) <= 'Z')) {
                m_otherOpenings << pending->buffer;
                pending->answered = true;
                socket->disconnectFromHost();
                return;
            }
            const int headerEnd = pending->buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            LoopbackRequest request;
            request.head = pending->buffer.left(headerEnd + 4);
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
            if (pending->buffer.size() < headerEnd + 4 + length)
                return;
            pending->answered = true;
            request.body = pending->buffer.mid(headerEnd + 4, length);
            const QUrl url = request.url();
            request.path = url.path();
            request.query = QUrlQuery(url);
            m_requests << request;
            const LoopbackResponse response = handle(request);
            if (!response.stall)
                answer(socket, response);
        });
    }

    LoopbackResponse handle(const LoopbackRequest &request) const
    {
        const QByteArray path = request.target.split('?').first();
        if (m_routes.contains(path))
            return m_routes.value(path)(request);
        auto best = m_prefixRoutes.cend();
        for (auto it = m_prefixRoutes.cbegin(); it != m_prefixRoutes.cend(); ++it)
            if (request.path.startsWith(it.key()) && (best == m_prefixRoutes.cend() || it.key().size() >= best.key().size()))
                best = it;
        if (best != m_prefixRoutes.cend())
            return best.value()(request);
        if (m_fallback)
            return m_fallback(request);
        return LoopbackResponse{404};
    }

    // Runs f after ms unless the client has gone away meanwhile.
    static void later(QTcpSocket *socket, int ms, std::function<void()> f)
    {
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(ms, socket, [guard, f] {
            if (guard && guard->state() == QAbstractSocket::ConnectedState)
                f();
        });
    }

    static QByteArray head(const LoopbackResponse &response)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Loopback\r\n";
        bool hasLength = false;
        for (const auto &h : response.headers) {
            out += h.first + ": " + h.second + "\r\n";
            hasLength |= h.first.toLower() == "content-length";
        }
        if (response.chunks.isEmpty() && !response.closeDelimited && !hasLength)
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        return out + "Connection: close\r\n\r\n";
    }

    static void finish(QTcpSocket *socket, const LoopbackResponse &response)
    {
        if (!response.keepOpen)
            socket->disconnectFromHost();
    }

    static void answer(QTcpSocket *socket, const LoopbackResponse &response)
    {
        auto send = [socket, response] {
            const QByteArray start = response.verbatim ? QByteArray() : head(response);
            if (response.chunks.isEmpty() && response.bodyDelayMs == 0) {
                socket->write(start + response.body);
                finish(socket, response);
                return;
            }
            socket->write(start);
            socket->flush();
            later(socket, response.bodyDelayMs, [socket, response] {
                if (!response.chunks.isEmpty()) {
                    sendChunk(socket, response, 0);
                } else {
                    socket->write(response.body);
                    finish(socket, response);
                }
            });
        };
        if (response.headersDelayMs > 0)
            later(socket, response.headersDelayMs, send);
        else
            send();
    }

    static void sendChunk(QTcpSocket *socket, const LoopbackResponse &response, int index)
    {
        if (index >= response.chunks.size()) {
            if (!response.endless) {
                finish(socket, response);
                return;
            }
            index = 0;
        }
        socket->write(response.chunks[index]);
        socket->flush(); // each piece goes out on its own
        later(socket, response.chunkIntervalMs,
              [socket, response, index] { sendChunk(socket, response, index + 1); });
    }

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_routes;
    QMap<QString, Handler> m_prefixRoutes;
    Handler m_fallback;
    QList<LoopbackRequest> m_requests;
    QList<QByteArray> m_otherOpenings;
    QList<QPointer<QTcpSocket>> m_sockets;
};
