#include "core/utils/iptv_local_proxy.h"

#include "core/log.h"
#include "core/net/file_sender.h"
#include "core/net/http_client.h"
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "core/net/plain_http_upstream.h"
#include "core/net/stream_relay.h"
#include "core/url_redaction.h"
#include "core/utils/iptv_proxy_request.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRandomGenerator>

namespace {

const QString kTag = QStringLiteral("[IPTV Proxy] ");
constexpr const char *kLoopback = "127.0.0.1";

QByteArray newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
}

void setHeader(HttpHeaders &headers, const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.emplaceBack(name, value);
}

} // namespace

IptvLocalProxy &IptvLocalProxy::_instance()
{
    static IptvLocalProxy *proxy = new IptvLocalProxy();
    return *proxy;
}

void IptvLocalProxy::setServedFoldersProvider(std::function<QStringList()> provider)
{
    m_foldersProvider = std::move(provider);
}

bool IptvLocalProxy::start(const QString &streamUrl)
{
    emit aboutToStart();
    stop();
    m_host = QString::fromLatin1(kLoopback);
    m_streamUrl = streamUrl;
    m_scope.reset();
    m_token = newToken();

    auto *server = new HttpServer(this);
    server->setRequestFilter([this](const HttpServerRequest &r, HttpResponseWriter *w) { return filterRequest(r, w); });
    server->addRoute(QStringLiteral("/stream"),
                     [this](const HttpServerRequest &r, HttpResponseWriter *w) { _handleStreamRequest(r, w); });
    server->addRoute(QStringLiteral("/file"),
                     [this](const HttpServerRequest &r, HttpResponseWriter *w) { _handleLocalFileRequest(r, w); });
    if (!server->listen(QHostAddress(QString::fromLatin1(kLoopback)), 0)) {
        Log::console(kTag + QStringLiteral("Failed to start local server: ") + server->errorString());
        delete server;
        m_token.clear();
        return false;
    }
    connect(server, &HttpServer::serverError, this,
            [](const QString &error) { Log::console(kTag + QStringLiteral("Server error: ") + error); });
    _server = server;
    m_port = server->port();
    Log::console(kTag + QStringLiteral("Server started at http://%1:%2/ for stream: %3")
                            .arg(*m_host)
                            .arg(*m_port)
                            .arg(UrlRedaction::redactUrl(streamUrl)));
    _upstreamClient = new QNetworkAccessManager(this);
    return true;
}

void IptvLocalProxy::stop()
{
    if (_server) {
        _server->close(); // drops open connections and with them their relays
        _server->deleteLater();
    }
    if (_upstreamClient) {
        _upstreamClient->clearConnectionCache();
        _upstreamClient->deleteLater();
    }
    _server = nullptr;
    _upstreamClient = nullptr;
    m_port.reset();
    m_token.clear();
    Log::console(kTag + QStringLiteral("Server stopped."));
}

QString IptvLocalProxy::proxyUrl() const
{
    return QStringLiteral("http://%1:%2/stream?token=%3")
        .arg(m_host.value_or(QString::fromLatin1(kLoopback)))
        .arg(m_port.value_or(3000))
        .arg(QString::fromLatin1(m_token));
}

QString IptvLocalProxy::fileUrl(const QString &filePath) const
{
    return QStringLiteral("http://%1:%2/file?path=%3&token=%4")
        .arg(m_host.value_or(QString::fromLatin1(kLoopback)))
        .arg(m_port.value_or(3000))
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(filePath)), QString::fromLatin1(m_token));
}

std::optional<QString> IptvLocalProxy::filePathOf(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host() != QLatin1String(kLoopback)
        || url.path() != QLatin1String("/file"))
        return std::nullopt;
    // The query as written, read the way the route reads it.
    const qsizetype q = address.indexOf(QLatin1Char('?'));
    const auto path = IptvProxyRequest::filePathParameter(address.mid(q + 1).section(QLatin1Char('#'), 0, 0).toUtf8());
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

bool IptvLocalProxy::filterRequest(const HttpServerRequest &request, HttpResponseWriter *writer)
{
    using namespace IptvProxyRequest;
    if (!isAllowedMethod(request.method)) {
        writer->respond(405, {{"Allow", kAllowedMethods}});
        return true;
    }
    if (routeFor(request.path) == Route::NotFound) {
        writer->respond(404);
        return true;
    }
    const auto token = queryValue(request.rawQuery, QStringLiteral("token"));
    if (!token || !tokenMatches(token->toUtf8(), m_token)) {
        writer->respond(403);
        return true;
    }
    return false;
}

void IptvLocalProxy::_handleStreamRequest(const HttpServerRequest &request, HttpResponseWriter *writer)
{
    const QUrl upstream(m_streamUrl);
    if (m_streamUrl.isEmpty() || !HttpClient::isFetchableUrl(upstream) || !_upstreamClient) {
        Log::console(kTag + QStringLiteral("Error piping stream: ")
                     + (m_streamUrl.isEmpty() ? QStringLiteral("No stream URL was given")
                                              : QStringLiteral("Only http and https streams are relayed")));
        writer->respond(500);
        return;
    }
    HttpHeaders headers = StreamRelay::forwardableRequestHeaders(request);
    const bool hasAgent = std::any_of(headers.cbegin(), headers.cend(), [](const auto &h) {
        return h.first.compare("user-agent", Qt::CaseInsensitive) == 0;
    });
    if (!hasAgent)
        headers.emplaceBack("User-Agent", HttpClient::kMediaUserAgent);
    // Our own client makes every request of the chain (https through Qt, to the checked address),
    // so that neither the stream nor a redirect leads anywhere the stream's own address does not reach.
    if (!m_scope)
        m_scope = std::make_shared<FetchScope>(upstream.host());
    RelayUpstream *source =
        new PlainHttpUpstream({request.method, upstream, headers, request.body, m_scope}, _upstreamClient);

    StreamRelay::Options options;
    options.headersTimeoutMs = m_upstreamTimeoutMs;
    options.adjustHeaders = [](int &, HttpHeaders &h) {
        setHeader(h, "access-control-allow-origin", "*");
        setHeader(h, "access-control-allow-methods", "GET, POST, OPTIONS");
        setHeader(h, "access-control-allow-headers", "*");
    };
    options.onFinished = [](bool ok, const QString &error) {
        if (!ok && error != HttpResponseWriter::clientClosedError())
            Log::console(kTag + QStringLiteral("Error piping stream: ") + UrlRedaction::redactText(error));
    };
    StreamRelay::start(source, writer, std::move(options));
}

void IptvLocalProxy::_handleLocalFileRequest(const HttpServerRequest &request, HttpResponseWriter *writer)
{
    const auto path = IptvProxyRequest::filePathParameter(request.rawQuery);
    if (!path) {
        writer->respond(400);
        return;
    }
    const QStringList folders = m_foldersProvider ? m_foldersProvider() : QStringList();
    const auto file = IptvProxyRequest::servableFile(*path, folders);
    if (!file) {
        Log::console(kTag + QStringLiteral("Local file not found: ") + *path);
        writer->respond(404);
        return;
    }
    const qint64 size = QFileInfo(*file).size();
    Log::console(kTag + QStringLiteral("Serving local file: %1 (%2 bytes)").arg(*path).arg(size));
    FileSender::Options options;
    options.headers = {{"content-type", IptvProxyRequest::contentTypeFor(*path)},
                       {"access-control-allow-origin", "*"},
                       {"access-control-allow-methods", "GET, OPTIONS"}};
    options.onFinished = [](bool ok, const QString &error) {
        if (!ok && error != HttpResponseWriter::clientClosedError()) // players close connections to seek
            Log::console(kTag + QStringLiteral("Error serving local file: ") + error);
    };
    FileSender::send(*file, request, writer, std::move(options));
}
