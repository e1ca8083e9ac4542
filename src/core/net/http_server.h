#pragma once
// A small HTTP/1.1 server for local proxies (the LAN proxy, the casting media proxy).
//
// Requests are read by HttpRequestReader on plain QTcpServer connections, within limits that
// a device on the network cannot stretch (see HttpServerLimits); handlers get the request and
// an HttpResponseWriter that writes status, headers and body straight on the connection, so
// bodies can be streamed with back-pressure (see StreamRelay and FileSender). Usage:
//
//   HttpServer server;
//   server.setRequestFilter([](const HttpServerRequest &req, HttpResponseWriter *w) {
//       if (req.method == "POST") { w->respond(405); return true; }  // handled here
//       return false;                                                 // go on to the routes
//   });
//   server.addRoute("/hello", [](const HttpServerRequest &, HttpResponseWriter *w) {
//       w->respond(200, {{"Content-Type", "text/plain"}}, "hi");
//   });
//   if (!server.listen(QHostAddress::LocalHost)) qWarning() << server.errorString();
//
// Routes are tested in the order they were added; exact routes compare the decoded path,
// prefix routes its beginning; a request no route takes gets the fallback (404 by default).
// A handler may answer at once or later; the writer stays valid until the answer ends or
// the client goes away (hold it in a QPointer when answering later). One request is answered
// at a time per connection: a request pipelined behind an answer still being written ends
// that connection once the answer is complete (the client asks again).
#include "core/net/http_client.h" // HttpHeaders

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class HttpResponseWriter;
class HttpServerConnection;
class QTcpServer;
class QTcpSocket;

// What one client may make the server hold. A request that breaks a limit is answered
// (431 head too large, 413 body too large, 408 too slow) and its connection closed; a
// connection over the counts is closed as soon as it is accepted.
struct HttpServerLimits
{
    qint64 maxHeadBytes = 16 * 1024;  // request line and headers
    qint64 maxBodyBytes = 64 * 1024;  // on routes that take a body; the others take none
    int requestTimeoutMs = 10000;     // a whole request, from the connection or the previous answer
    int maxConnectionsPerAddress = 64;
    int maxConnections = 256;
    int acceptRetryMs = 1000;         // accepting pauses this long when the system refuses (no descriptors left)
};

struct HttpServerRequest
{
    QByteArray method;      // upper case: "GET", "HEAD", "OPTIONS", "POST", ...
    QString path;           // decoded path, e.g. "/file"
    QByteArray rawQuery;    // the query as sent (percent-encoded), without "?"
    QUrl url;
    HttpHeaders headers;    // as sent, every value
    QByteArray body;
    QHostAddress remoteAddress;

    // First value of a header, name compared in any letter case; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    bool isHead() const { return method == "HEAD"; }
};

class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpServerRequest &, HttpResponseWriter *)>;
    // Answers true when it has handled the request itself.
    using Filter = std::function<bool(const HttpServerRequest &, HttpResponseWriter *)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    enum class Body { None, Accepted };
    void addRoute(const QString &path, Handler handler, Body body = Body::None);
    void addPrefixRoute(const QString &prefix, Handler handler, Body body = Body::None);
    void setFallback(Handler handler);
    void setRequestFilter(Filter filter);
    // Applies to connections accepted from now on.
    void setLimits(const HttpServerLimits &limits) { m_limits = limits; }
    const HttpServerLimits &limits() const { return m_limits; }

    // Binds exactly this address (no fallback to another one). Port 0 lets the system choose.
    bool listen(const QHostAddress &address, quint16 port = 0);
    bool isListening() const;
    QHostAddress address() const;
    quint16 port() const;
    QString errorString() const { return m_error; }

    // Stops listening and drops every open connection (their streams end with them).
    void close();

signals:
    // The listening socket failed to accept a connection (e.g. out of file descriptors).
    void serverError(const QString &error);

private:
    friend class HttpServerConnection;
    struct Route
    {
        QString path;
        bool prefix = false;
        Handler handler;
        Body body = Body::None;
    };
    const Route *routeFor(const QString &path) const;
    qint64 bodyLimitFor(const QString &path) const;
    void dispatch(const HttpServerRequest &request, HttpResponseWriter *writer);
    void acceptConnections();
    void onAcceptError();

    QList<Route> m_routes;
    Handler m_fallback;
    Filter m_filter;
    HttpServerLimits m_limits;
    QPointer<QTcpServer> m_tcp;
    QString m_error;
    // Open connections, in all and per client address (of the current listening socket).
    int m_connections = 0;
    QHash<QString, int> m_connectionsPerAddress;
    int m_generation = 0;
};
