#pragma once
// The local proxy through which the player plays an offline download ("/file") and
// through which the casting engine fetches a plain-http channel ("/stream").
//
// It listens on 127.0.0.1 only: offline playback is local, and a cast receiver never
// talks to it (the casting engine's own media proxy fetches "/stream" on this machine).
// Every start makes a new random token that both routes require as the query value
// "token"; proxyUrl() and fileUrl() carry it. Only GET, HEAD and OPTIONS are served.
// "/file" serves only regular files inside the folders its provider names (start-up gives
// the downloads folder and the current recordings folder), honouring single byte ranges so
// that players can seek.
#include "core/net/address_class.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class HttpServer;
class HttpResponseWriter;
class QNetworkAccessManager;
struct HttpServerRequest;

class IptvLocalProxy : public QObject
{
    Q_OBJECT
public:
    // The one proxy of the process (never torn down).
    static IptvLocalProxy &_instance();

    // Stops the previous server, then listens on a port the system picks.
    // False when it could not bind (the proxy then stays stopped, `port` none).
    bool start(const QString &streamUrl);
    void stop();

    std::optional<QString> host() const { return m_host; }
    std::optional<quint16> port() const { return m_port; }
    bool isRunning() const { return m_port.has_value(); }

    // "http://host:port/stream?token=…", for the stream given to start().
    QString proxyUrl() const;
    // The player's address of a downloaded or recorded file: "http://host:port/file?path=…&token=…"
    // (127.0.0.1 and 3000 when the proxy has no host or port).
    QString fileUrl(const QString &filePath) const;
    // The file a "/file" address of this proxy names, whatever its port and token; none for
    // any other address.
    static std::optional<QString> filePathOf(const QString &address);

    // Folders whose files "/file" may serve, asked at every request (a folder can change).
    // Without a provider "/file" serves nothing.
    void setServedFoldersProvider(std::function<QStringList()> provider);

    // Time allowed until the upstream's status and headers arrive (the connect time-out).
    void setUpstreamTimeoutMs(int ms) { m_upstreamTimeoutMs = ms; }

signals:
    // A start is about to replace whatever server runs now (its users find out here).
    void aboutToStart();

private:
    IptvLocalProxy() = default;
    bool filterRequest(const HttpServerRequest &request, HttpResponseWriter *writer);
    void _handleStreamRequest(const HttpServerRequest &request, HttpResponseWriter *writer);
    void _handleLocalFileRequest(const HttpServerRequest &request, HttpResponseWriter *writer);

    QPointer<HttpServer> _server;
    QPointer<QNetworkAccessManager> _upstreamClient;
    std::optional<QString> m_host;
    std::optional<quint16> m_port;
    QString m_streamUrl;
    FetchScopePtr m_scope; // where fetches for m_streamUrl may go
    QByteArray m_token;
    std::function<QStringList()> m_foldersProvider;
    int m_upstreamTimeoutMs = 10000;
};
