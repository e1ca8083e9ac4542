#pragma once
// A small HTTP/1.1 server for local proxies (the LAN proxy, the casting media proxy).
//
// Qt HttpServer parses the requests; everything after that is ours: handlers get the
// request and an HttpResponseWriter that writes status, headers and body straight on
// the connection, so bodies can be streamed with back-pressure (see StreamRelay and
// FileSender). Usage:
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
// the client goes away (hold it in a QPointer when answering later).
#include "core/net/http_client.h" // HttpHeaders

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class HttpResponseWriter;
class QTcpServer;
class QTcpSocket;
class HttpServerAdapter;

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

    void addRoute(const QString &path, Handler handler);
    void addPrefixRoute(const QString &prefix, Handler handler);
    void setFallback(Handler handler);
    void setRequestFilter(Filter filter);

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
    friend class HttpServerAdapter;
    void dispatch(HttpServerRequest request, QTcpSocket *socket);

    struct Route
    {
        QString path;
        bool prefix = false;
        Handler handler;
    };
    QList<Route> m_routes;
    Handler m_fallback;
    Filter m_filter;
    QPointer<HttpServerAdapter> m_adapter;
    QPointer<QTcpServer> m_tcp;
    QString m_error;
};
