/*
 * Runs a small HTTP server that hands media to a cast receiver. start() binds it and sets the base
 * address; the registering calls then file a route or a text under a random token. handleRequest
 * sends each request by path prefix to a handler, which looks the token up again. Remote streams
 * pass through handleStream to answerUpstream, which relays the bytes or has sendWholeText rewrite
 * the text on a worker. Addresses found in a rewritten playlist are remembered per token, and a
 * later request may name only those or the registered one.
 */
#include "cast/core/media_proxy.h"

#include "cast/core/cast_exception.h"
#include "cast/core/cast_log.h"
#include "cast/core/hls_alt_audio_playlist_renderer.h"
#include "cast/core/hls_stream_handler.h"
#include "cast/core/subtitle_converter.h"
#include "cast/core/ts_dvb_stripper.h"
#include "cast/core/whole_text_answer.h"
#include "cast/utils/network_utils.h"
#include "core/net/file_sender.h"
#include "core/net/http_client.h"
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "core/net/plain_http_upstream.h"
#include "core/net/stream_relay.h"
#include "core/url_redaction.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const char *const kLog = "MediaProxy";

HttpHeaders corsHeaders(const HttpServerRequest &request)
{
    const QByteArray origin = request.header("origin");
    // Echoes the caller's origin, or "*" when it sent none. Because the answer then differs by
    // origin, Vary tells caches not to reuse one origin's answer for another.
    return {
        {"Access-Control-Allow-Origin", origin.isEmpty() ? QByteArray("*") : origin},
        {"Vary", "Origin"},
        {"Access-Control-Allow-Methods", "GET, POST, HEAD, OPTIONS"},
        {"Access-Control-Allow-Headers", "Range, Content-Type, Accept, Accept-Encoding, Origin"},
        {"Access-Control-Expose-Headers", "Content-Length, Content-Range, Accept-Ranges"},
    };
}

// "type/subtype" lower-cased, without parameters.
QString mediaTypeOf(const QString &contentType)
{
    return contentType.section(';', 0, 0).trimmed().toLower();
}

QString redacted(const QString &url) { return UrlRedaction::redactUrl(url); }

} // namespace

// urls answers lookups and order holds the same addresses from oldest to newest, so both must
// change together. Adding a known address does not renew its age. At the cap, the next new address
// pushes out the oldest, and a later request for that one is refused by handleStream.
void MediaProxy::UpstreamRegistry::add(const QString &url)
{
    if (urls.contains(url))
        return;
    urls.insert(url);
    order.append(url);
    while (order.size() > kMaxRememberedUpstreams)
        urls.remove(order.takeFirst());
}

MediaProxy::MediaProxy(QObject *parent) : QObject(parent) {}

MediaProxy::~MediaProxy()
{
    // The server is a child object and would be deleted by ~QObject only after this class's
    // members are gone; closing it here keeps its request filter from running into them.
    if (m_server)
        m_server->close();
}

QString MediaProxy::newToken()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    token.reserve(16);
    // bounded(36) gives 0 to 35, so the array's terminating zero at index 36 is never picked.
    // Tokens all have 16 characters, so none is the beginning of a different one, which the text
    // search in cleanupPreviousMedia depends on.
    for (int i = 0; i < 16; ++i)
        token.append(QChar(alphabet[QRandomGenerator::system()->bounded(36)]));
    return token;
}

bool MediaProxy::_isHlsResponse(const QString &sourceUrl, const QString &contentType)
{
    // Matching ".m3u" also covers ".m3u8", wherever it stands in the address, query included. The
    // type test covers such forms as "application/x-mpegURL" and "application/vnd.apple.mpegurl",
    // as mediaTypeOf lower-cases first.
    return sourceUrl.contains(".m3u") || mediaTypeOf(contentType).contains("mpegurl");
}

bool MediaProxy::_isSubtitleResponse(const QString &sourceUrl, const QString &contentType)
{
    const QString url = sourceUrl.toLower();
    const QString type = mediaTypeOf(contentType);
    return url.contains(".srt") || url.contains(".vtt") || type.contains("subrip") || type == "text/vtt";
}

// Names a body by its first bytes, for the log. Eight bytes are enough, as the furthest look is at
// bytes 4 to 7. Each longer test checks the size first, so a chunk too short for it falls through
// to the next.
QString MediaProxy::_identifyByteSignature(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("empty");
    const auto at = [&](int i) { return uchar(bytes[i]); };
    if (at(0) == 0x47)
        return QStringLiteral("mpeg-ts (0x47)");
    // The mask keeps the upper four bits: FF F1 gives F0 and matches, while a JPEG's FF D8 gives
    // D0 and goes on to the JPEG test.
    if (bytes.size() >= 2 && at(0) == 0xFF && (at(1) & 0xF0) == 0xF0)
        return QStringLiteral("aac-adts (0xFFFx)");
    if (bytes.size() >= 8 && bytes.mid(4, 4) == "ftyp")
        return QStringLiteral("fmp4 (ftyp)");
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xD8)
        return QStringLiteral("jpeg (real)");
    if (bytes.size() >= 4 && at(0) == 0x89 && bytes.mid(1, 3) == "PNG")
        return QStringLiteral("png");
    return QStringLiteral("unknown (0x%1)").arg(at(0), 2, 16, QLatin1Char('0'));
}

bool MediaProxy::isRunning() const { return m_server && m_server->isListening(); }

// Does nothing when already serving. Throws CastException when the proxy is deleted during the
// address lookup, when no address is found or when listening fails. m_server and m_baseUrl are set
// only after listening has succeeded, so a failed start leaves the proxy stopped and can be tried
// again.
QCoro::Task<void> MediaProxy::start(QString receiverAddress)
{
    if (isRunning())
        co_return;

    // A receiver on this machine is served on loopback; otherwise the address on its network.
    std::optional<QString> address;
    const QPointer<MediaProxy> self(this); // the session may delete the proxy while this waits
    if (QHostAddress(receiverAddress).isLoopback())
        address = QStringLiteral("127.0.0.1");
    else
        address = co_await NetworkUtils::getLocalIpAddress(receiverAddress);
    if (!self)
        throw CastException(QStringLiteral("The media proxy was closed"));
    if (isRunning())
        co_return; // a concurrent start finished first
    if (!address)
        throw CastException(QStringLiteral("No local network address to serve the receiver from"));

    auto *server = new HttpServer(this);
    server->setRequestFilter([this](const HttpServerRequest &request, HttpResponseWriter *writer) {
        handleRequest(request, writer);
        return true;
    });
    if (!server->listen(QHostAddress(*address), 0)) {
        const QString error = server->errorString();
        delete server;
        throw CastException(QStringLiteral("Media proxy could not listen on %1: %2").arg(*address, error));
    }
    m_server = server;
    m_baseUrl = QStringLiteral("http://%1:%2").arg(*address).arg(server->port());
    CastLog::write(kLog, QStringLiteral("serving on %1").arg(*m_baseUrl));
}

// Ends serving and forgets the routes, texts and remembered addresses, so addresses handed out
// earlier stay dead even after a new start. Work already under way holds its own shared pointers
// to the planner, the muxer or the plan, which the resets here do not take away.
QCoro::Task<void> MediaProxy::stop()
{
    if (m_server) {
        m_server->close(); // drops open connections, and with them their upstream fetches
        m_server->deleteLater();
        m_server = nullptr;
        CastLog::write(kLog, QStringLiteral("stopped"));
    }
    m_baseUrl.reset();
    if (m_altAudioPlanner)
        m_altAudioPlanner->close();
    m_altAudioPlanner.reset();
    m_segmentMuxer.reset();
    m_routes.clear();
    m_synthetic.clear();
    m_upstreams.clear();
    co_return;
}

// The scope is made from the host of the registered address and is shared by every later fetch for
// this token. Before start() the returned address has no host part, so start() has to come first.
QString MediaProxy::registerMedia(const QString &url, bool stripDvbTables)
{
    const QString token = newToken();
    m_routes.insert(token, ProxyRoute{RouteType::remote, url, stripDvbTables,
                                      std::make_shared<FetchScope>(QUrl(url).host(), m_classifier)});
    CastLog::write(kLog, QStringLiteral("registered %1 (strip=%2)").arg(redacted(url)).arg(stripDvbTables));
    return m_baseUrl.value_or(QString()) + "/stream/" + token;
}

// The playlist has a single entry whose duration equals the target duration. The address goes in
// unchanged; when it is a stream or file address of this proxy, cleanupPreviousMedia finds its
// token in this text and keeps that route.
QString MediaProxy::wrapInHlsPlaylist(const QString &url)
{
    const QString text = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:99999\n"
                                        "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:99999.000,\n")
                         + url + QStringLiteral("\n#EXT-X-ENDLIST\n");
    const QString token = newToken();
    m_synthetic.insert(token, SyntheticContent{text, QStringLiteral("application/x-mpegURL")});
    return m_baseUrl.value_or(QString()) + "/synthetic/" + token;
}

QCoro::Task<std::optional<QString>> MediaProxy::registerAltAudioMuxed(QString masterUrl)
{
    if (!m_altAudioPlanner)
        m_altAudioPlanner = std::make_shared<HlsAltAudioPlanner>(m_altAudioLimits);
    if (!m_segmentMuxer)
        m_segmentMuxer = std::make_shared<HlsAltAudioSegmentMuxer>(*m_altAudioPlanner);
    // A local copy keeps the planner alive across the wait, as stop() resets the member.
    const std::shared_ptr<HlsAltAudioPlanner> planner = m_altAudioPlanner;
    const FetchScopePtr scope = std::make_shared<FetchScope>(QUrl(masterUrl).host(), m_classifier);
    QPointer<MediaProxy> self(this);
    std::optional<HlsAltAudioPlan> plan;
    try {
        plan = co_await planner->plan(masterUrl, scope);
    } catch (const std::exception &e) {
        CastLog::write(kLog, QStringLiteral("alternate-audio planning failed: %1").arg(UrlRedaction::redactText(QString::fromUtf8(e.what()))));
    }
    // Tested after the wait: the proxy may have been deleted, or stopped, which clears m_baseUrl,
    // and a route filed then would have no server to answer for it. A planning failure caught
    // above arrives here as an empty plan.
    if (!self || !plan || !m_baseUrl)
        co_return std::nullopt;
    const QString token = newToken();
    ProxyRoute route{RouteType::altAudioMuxed, masterUrl, true, scope};
    // Const and shared, so that a segment still being muxed can go on using the plan after its
    // route is removed.
    route.plan = std::make_shared<const HlsAltAudioPlan>(std::move(*plan));
    m_routes.insert(token, route);
    CastLog::write(kLog, QStringLiteral("registered alternate audio for %1").arg(redacted(masterUrl)));
    co_return *m_baseUrl + "/alt-audio/" + token + "/master.m3u8";
}

namespace {
// Takes its arguments by value or shared pointer because it outlives the request handler that
// starts it. A bad index or a failed fetch throws in muxSegment and becomes a 502 here. The
// receiver may be gone by then, hence the test of writer before each answer.
QCoro::Task<void> answerMuxedSegment(std::shared_ptr<HlsAltAudioSegmentMuxer> muxer,
                                     std::shared_ptr<const HlsAltAudioPlan> plan, int index, FetchScopePtr scope,
                                     QPointer<HttpResponseWriter> writer, HttpHeaders headers)
{
    try {
        const RemuxedSegment segment = co_await muxer->muxSegment(*plan, index, scope);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("video/mp2t")));
        if (writer)
            writer->respond(200, headers, segment.bytes);
    } catch (const std::exception &e) {
        CastLog::write(kLog, QStringLiteral("alternate-audio segment %1 failed: %2")
                                 .arg(index)
                                 .arg(UrlRedaction::redactText(QString::fromUtf8(e.what()))));
        if (writer)
            writer->respond(502);
    }
}
} // namespace

// Serves three kinds of address under one alternate-audio token. "/alt-audio/abc/seg7.ts" splits
// into "alt-audio", "abc" and "seg7.ts"; fewer than three parts is a 404. The master names the
// variant, the variant names seg0.ts, seg1.ts and so on, and that number comes back here as the
// index into the plan.
void MediaProxy::handleAltAudio(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 3) {
        writer->respond(404);
        return;
    }
    const QString token = parts[1];
    const QString name = parts[2];
    const auto route = m_routes.constFind(token);
    if (route == m_routes.constEnd() || route->type != RouteType::altAudioMuxed || !route->plan || !m_baseUrl) {
        writer->respond(404, corsHeaders(request));
        return;
    }
    const QString prefix = *m_baseUrl + "/alt-audio/" + token;
    HttpHeaders headers = corsHeaders(request);
    if (name == QLatin1String("master.m3u8") || name == QLatin1String("variant.m3u8")) {
        const QString text = name == QLatin1String("master.m3u8")
                                 ? HlsAltAudioPlaylistRenderer::renderMaster(*route->plan, prefix + "/variant.m3u8")
                                 : HlsAltAudioPlaylistRenderer::renderVariant(
                                       [&prefix](int i) { return prefix + "/seg" + QString::number(i) + ".ts"; }, *route->plan);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-mpegURL")));
        writer->respond(200, headers, text.toUtf8());
        return;
    }
    static const QRegularExpression segmentName(QStringLiteral("^seg(\\d+)\\.ts$"));
    const QRegularExpressionMatch m = segmentName.match(name);
    if (!m.hasMatch()) {
        writer->respond(404, corsHeaders(request));
        return;
    }
    if (!m_segmentMuxer) {
        writer->respond(500);
        return;
    }
    bool ok = false;
    // The pattern admits more digits than an int holds. Such a number fails to convert and is
    // passed as -1, which muxSegment rejects, so it is answered 502 like an index past the end.
    const int index = m.captured(1).toInt(&ok);
    answerMuxedSegment(m_segmentMuxer, route->plan, ok ? index : -1, route->scope, writer, headers);
}

namespace {
// Keeps the handler alive for as long as its stream runs.
QCoro::Task<void> streamWhole(std::shared_ptr<HlsStreamHandler> handler, QString url, FetchScopePtr scope,
                              QPointer<HttpResponseWriter> writer)
{
    co_await handler->streamAsTransportStream(url, scope, writer);
}
} // namespace

void MediaProxy::_handleHlsStreamRequest(const HttpServerRequest &request, HttpResponseWriter *writer,
                                         const QString &token)
{
    if (!m_baseUrl) {
        writer->respond(503);
        return;
    }
    const auto route = m_routes.constFind(token);
    if (route == m_routes.constEnd() || route->type != RouteType::hlsStream) {
        writer->respond(404, corsHeaders(request));
        return;
    }
    // The address and the scope are copied into the coroutine's parameters, so the stream goes on
    // even if its route is removed from the table meanwhile.
    streamWhole(std::make_shared<HlsStreamHandler>(m_altAudioLimits), route->url, route->scope, writer);
}

QString MediaProxy::_addRoute(RouteType type, const QString &url)
{
    const QString token = newToken();
    m_routes.insert(token, ProxyRoute{type, url, true, std::make_shared<FetchScope>(QUrl(url).host(), m_classifier)});
    return token;
}

bool MediaProxy::_isSubtitleFile(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(".srt") || lower.endsWith(".vtt");
}

QString MediaProxy::_contentTypeForPath(const QString &path)
{
    const QString p = path.toLower();
    if (p.endsWith(".m3u8") || p.endsWith(".m3u"))
        return QStringLiteral("application/x-mpegURL");
    if (p.endsWith(".mp4") || p.endsWith(".m4v") || p.endsWith(".m4s"))
        return QStringLiteral("video/mp4");
    if (p.endsWith(".ts"))
        return QStringLiteral("video/mp2t");
    if (p.endsWith(".mkv"))
        return QStringLiteral("video/x-matroska");
    if (p.endsWith(".vtt"))
        return QStringLiteral("text/vtt");
    if (p.endsWith(".srt"))
        return QStringLiteral("application/x-subrip");
    if (p.endsWith(".aac"))
        return QStringLiteral("audio/aac");
    return QStringLiteral("application/octet-stream");
}

// Answers a local file in one of three ways: a subtitle is converted and sent whole, a start and
// end in the query select a slice, and everything else goes to FileSender. The file is looked for
// on each request, so one deleted since registration is a 404.
void MediaProxy::_handleFileRequest(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &token)
{
    const auto route = m_routes.constFind(token);
    if (route == m_routes.constEnd() || route->type != RouteType::localFile || !QFileInfo(route->url).isFile()) {
        writer->respond(404, corsHeaders(request));
        return;
    }
    const QString path = route->url;
    HttpHeaders headers = corsHeaders(request);
    if (_isSubtitleFile(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxPlaylistBytes) {
            writer->respond(500);
            return;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(file.readAll());
        if (decoder.hasError()) {
            writer->respond(500);
            return;
        }
        if (SubtitleConverter::isSrt(text))
            text = SubtitleConverter::srtToVtt(text);
        if (text.contains(QLatin1String("X-TIMESTAMP-MAP"), Qt::CaseInsensitive))
            text = SubtitleConverter::stripTimestampMap(text);
        const bool vtt = QStringView(text).trimmed().startsWith(QLatin1String("WEBVTT"));
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(vtt ? QByteArray("text/vtt") : QByteArray("text/srt"))));
        writer->respond(200, headers, text.toUtf8());
        return;
    }
    const QUrlQuery query(QString::fromUtf8(request.rawQuery));
    if (query.hasQueryItem("start") && query.hasQueryItem("end")) {
        // A byte slice of the file served as a segment of its own; bounds checked against the file.
        bool okStart = false, okEnd = false;
        const qint64 start = query.queryItemValue("start").toLongLong(&okStart);
        const qint64 end = query.queryItemValue("end").toLongLong(&okEnd);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            writer->respond(500);
            return;
        }
        const qint64 size = file.size();
        // Both bounds are inclusive: start=0 and end=187 is 188 bytes. The order of the tests
        // matters: end is known to be below the file size before end - start + 1 is worked out, so
        // a huge value cannot overflow. The slice is read into memory as a whole, hence the limit
        // of 64 MiB.
        if (!okStart || !okEnd || start < 0 || end < start || end >= size || end - start + 1 > 64 * 1024 * 1024) {
            writer->respond(416, {{"Content-Range", "bytes */" + QByteArray::number(size)}});
            return;
        }
        file.seek(start);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(_contentTypeForPath(path).toUtf8())));
        writer->respond(200, headers, file.read(end - start + 1));
        return;
    }
    FileSender::Options options;
    options.headers = {{"Content-Type", _contentTypeForPath(path).toUtf8()}};
    writer->setCloseAfter();
    FileSender::send(path, request, writer, options);
}

// Keeps what the given token needs and drops the rest. For a route token that is its route and
// remembered addresses; for a synthetic token it is the text plus each route whose "/stream/" or
// "/file/" address stands in it. An unknown token empties all three tables.
void MediaProxy::cleanupPreviousMedia(const QString &token)
{
    QHash<QString, ProxyRoute> keptRoutes;
    QHash<QString, UpstreamRegistry> keptUpstreams;
    auto keep = [&](const QString &t) {
        if (m_routes.contains(t)) {
            keptRoutes.insert(t, m_routes.value(t));
            if (m_upstreams.contains(t))
                keptUpstreams.insert(t, m_upstreams.value(t));
        }
    };
    keep(token);
    const auto synthetic = m_synthetic.constFind(token);
    std::optional<SyntheticContent> keptSynthetic;
    if (synthetic != m_synthetic.constEnd()) {
        keptSynthetic = *synthetic;
        for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it) {
            if (keptSynthetic->text.contains("/stream/" + it.key()) || keptSynthetic->text.contains("/file/" + it.key()))
                keep(it.key());
        }
    }
    m_routes = keptRoutes;
    m_upstreams = keptUpstreams;
    m_synthetic.clear();
    if (keptSynthetic)
        m_synthetic.insert(token, *keptSynthetic);
}

// mid() cuts just behind each prefix: "/ts-stream/" is 11 characters, "/stream/" 8 and "/file/" 6,
// so a changed prefix needs a changed number. section() then drops anything after the token, while
// synthetic and file requests take the whole rest as the token.
void MediaProxy::handleRequest(const HttpServerRequest &request, HttpResponseWriter *writer)
{
    const QString path = request.path;
    if (request.method == "OPTIONS") {
        writer->respond(204, corsHeaders(request));
        return;
    }
    if (path.startsWith("/ts-stream/")) {
        _handleHlsStreamRequest(request, writer, path.mid(11).section('/', 0, 0));
        return;
    }
    if (path.startsWith("/alt-audio/")) {
        handleAltAudio(request, writer, path);
        return;
    }
    if (path.startsWith("/stream/")) {
        handleStream(request, writer, path.mid(8).section('/', 0, 0));
        return;
    }
    if (path.startsWith("/synthetic/")) {
        handleSynthetic(request, writer, path.mid(11));
        return;
    }
    if (path.startsWith("/file/")) {
        _handleFileRequest(request, writer, path.mid(6));
        return;
    }
    writer->respond(404);
}

void MediaProxy::handleSynthetic(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &token)
{
    const auto it = m_synthetic.constFind(token);
    if (it == m_synthetic.constEnd()) {
        writer->respond(404);
        return;
    }
    Q_UNUSED(request);
    writer->setCloseAfter();
    // HEAD: the writer sends the same headers and no body.
    writer->respond(200, {{"Content-Type", mediaTypeOf(it->contentType) == "application/x-mpegurl"
                                                ? QByteArray("application/x-mpegURL")
                                                : it->contentType.section(';', 0, 0).trimmed().toUtf8()}},
                    it->text.toUtf8());
}

// Fetches a registered stream, or an address from one of its rewritten playlists given as "url",
// and waits for the upstream's head. Three things can end the wait: the head arrives and
// answerUpstream takes over, the upstream fails and the answer is 500, or the timer fires and it
// is 504.
void MediaProxy::handleStream(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &token)
{
    const auto route = m_routes.constFind(token);
    if (route == m_routes.constEnd() || route->type != RouteType::remote) {
        writer->respond(404, corsHeaders(request));
        return;
    }
    QString source = route->url;
    const QUrlQuery query(QString::fromUtf8(request.rawQuery));
    const bool hasUrlQuery = query.hasQueryItem("url");
    if (hasUrlQuery) {
        source = query.queryItemValue("url", QUrl::FullyDecoded);
        const auto registry = m_upstreams.constFind(token);
        // The decoded text must equal the registered or a remembered address character for
        // character. Without this test the proxy would fetch whatever address a request put in its
        // query.
        const bool known = source == route->url || (registry != m_upstreams.constEnd() && registry->urls.contains(source));
        if (!known) {
            CastLog::write(kLog, QStringLiteral("refused unknown upstream %1").arg(redacted(source)));
            writer->respond(403, corsHeaders(request));
            return;
        }
    }
    const QUrl url(source);
    if (!HttpClient::isFetchableUrl(url)) {
        writer->respond(500);
        return;
    }

    HttpHeaders headers = {{"User-Agent", "Mozilla/5.0"},
                           {"Accept-Encoding", "identity"}}; // lengths and ranges stay those of the source
    const QByteArray range = request.header("range");
    if (!range.isEmpty())
        headers.append(qMakePair(QByteArray("Range"), QByteArray(range)));
    // Every request of the chain (redirects included) goes only where the registered stream may lead.
    auto *upstream = new PlainHttpUpstream({"GET", url, headers, {}, route->scope}, &HttpClient::nam(), writer);
    CastLog::write(kLog, QStringLiteral("%1 %2").arg(QString::fromLatin1(request.method), redacted(source)));

    const bool stripDvbTables = route->stripDvbTables;
    // Copied because the callbacks below run later, when the request object may be gone.
    const HttpServerRequest requestCopy = request;
    QPointer<HttpResponseWriter> guard(writer);
    auto *headersTimer = new QTimer(upstream);
    headersTimer->setSingleShot(true);
    headersTimer->setTimerType(Qt::PreciseTimer);
    connect(headersTimer, &QTimer::timeout, writer, [=, this] {
        CastLog::write(kLog, QStringLiteral("upstream sent no answer within %1 ms").arg(m_timeouts.headersMs));
        // Disconnected first, so that a signal caused by abort() does not lead to a second answer.
        upstream->disconnect(guard.data());
        upstream->abort();
        upstream->deleteLater();
        if (guard)
            guard->respond(504, corsHeaders(requestCopy));
    });
    headersTimer->start(m_timeouts.headersMs);
    connect(upstream, &RelayUpstream::progressed, writer, [=, this] {
        if (!guard)
            return;
        if (upstream->hasHead()) {
            // The timer has to go before the head is passed on; it would otherwise answer 504 in
            // the middle of a long body.
            delete headersTimer;
            upstream->disconnect(guard.data());
            answerUpstream(upstream, requestCopy, guard, token, source, hasUrlQuery, stripDvbTables);
            return;
        }
        const QString error = upstream->error();
        if (error.isEmpty())
            return;
        // No answer at all (refused, unreachable, an address out of the stream's reach).
        delete headersTimer;
        upstream->disconnect(guard.data());
        CastLog::write(kLog, QStringLiteral("upstream failed: %1").arg(UrlRedaction::redactText(error)));
        upstream->deleteLater();
        guard->respond(500);
    });
}

namespace {
// "bytes 0-<last>/<last + 1>": a partial answer that holds every byte.
bool coversWholeBody(const QByteArray &contentRange)
{
    // "bytes 0-999/1000" passes, as 999 + 1 = 1000. "bytes 0-499/1000" does not, nor does an
    // unknown total written as "*", which the pattern leaves out.
    static const QRegularExpression form(QStringLiteral("^bytes\\s+0-(\\d+)/(\\d+)$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(contentRange.trimmed()));
    return m.hasMatch() && m.captured(1).toLongLong() + 1 == m.captured(2).toLongLong();
}
} // namespace

// Chooses how the answer is passed on once the upstream's head is known: text that has to be
// rewritten goes to sendWholeText, a HEAD request ends after the head, and the remainder is
// relayed, with or without stripping. Each path has to dispose of upstream or hand it on.
void MediaProxy::answerUpstream(RelayUpstream *upstream, const HttpServerRequest &request, HttpResponseWriter *writer,
                                const QString &token, const QString &source, bool hasUrlQuery, bool stripDvbTables)
{
    const int status = upstream->status();
    const HttpHeaders upstreamHeaders = upstream->headers();
    const QString sourceType = QString::fromUtf8(joinedHeaderValue(upstreamHeaders, "content-type"));

    // Subtitles and playlists are read whole and answered changed; other answers stream. Players
    // such as ffmpeg ask for "bytes=0-" and origins answer 206 with the whole text: that is
    // the whole resource too, and passing it on unrewritten would point the player at
    // addresses relative to the proxy.
    const bool whole = status == 200
                       || (status == 206 && coversWholeBody(joinedHeaderValue(upstreamHeaders, "content-range")));
    if (whole && _isSubtitleResponse(source, sourceType)) {
        sendWholeText(upstream, request, writer, token, source, sourceType, WholeText::subtitle);
        return;
    }
    if (whole && _isHlsResponse(source, sourceType)) {
        sendWholeText(upstream, request, writer, token, source, sourceType, WholeText::playlist);
        return;
    }

    // A request with "url" is for a segment of a rewritten playlist: some sources label
    // transport-stream segments as images, which receivers refuse.
    QString contentType = sourceType;
    // From here on contentType decides, and not sourceType, so a segment relabelled here can also
    // be stripped.
    if (hasUrlQuery && mediaTypeOf(sourceType).section('/', 0, 0) == "image")
        contentType = QStringLiteral("video/mp2t");
    const QByteArray contentRange = joinedHeaderValue(upstreamHeaders, "content-range");
    const QByteArray contentEncoding = joinedHeaderValue(upstreamHeaders, "content-encoding");
    // DVB tables are stripped from whole transport-stream bodies only: a 206 part keeps its
    // bytes, so the copied Content-Range stays true; a coded body is passed as it came. A 206
    // that holds every byte (the answer to "bytes=0-") is the whole body: it is stripped and
    // answered 200, as the stripped length is not known ahead.
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    const bool strip = stripDvbTables && mediaTypeOf(contentType) == "video/mp2t" && (status != 206 || whole)
                       && (encoding.isEmpty() || encoding == "identity");
    const int answerStatus = strip ? 200 : status;
    HttpHeaders headers = corsHeaders(request);
    if (!contentType.isEmpty())
        headers.append(qMakePair(QByteArray("Content-Type"), contentType.toUtf8()));
    // The body passes as it came: a coded one keeps saying how it is coded.
    if (!contentEncoding.isEmpty())
        headers.append(qMakePair(QByteArray("Content-Encoding"), contentEncoding));
    // Tests the status sent and not the one received: a stripped whole body goes out as 200 and
    // must carry no Content-Range.
    if (!contentRange.isEmpty() && answerStatus == 206) {
        headers.append(qMakePair(QByteArray("Content-Range"), contentRange));
        headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    }

    // The upstream was asked with GET in this case too, so its body is abandoned with abort(). An
    // upstream length of 5000 is passed on for a plain body; for a stripped one length stays -1,
    // meaning unknown.
    if (request.isHead()) {
        // Like its GET: a stripped body has no length known ahead.
        qint64 length = -1;
        bool ok = false;
        const qint64 n = joinedHeaderValue(upstreamHeaders, "content-length").trimmed().toLongLong(&ok);
        if (ok && n >= 0 && !strip)
            length = n;
        writer->writeHead(answerStatus, headers, length);
        writer->end();
        upstream->abort();
        upstream->deleteLater();
        return;
    }

    StreamRelay::Options options;
    options.idleTimeoutMs = m_timeouts.idleMs;
    // Replaces the list as a whole: what the upstream sent and was not copied into headers above
    // is dropped.
    options.adjustHeaders = [headers, answerStatus](int &status, HttpHeaders &out) {
        status = answerStatus;
        out = headers;
    };
    std::shared_ptr<TsDvbStripper> stripper;
    if (strip) {
        // Held by shared pointer because one stripper has to see the chunks in order, then
        // flush(), and is read once more for the log in onFinished.
        stripper = std::make_shared<TsDvbStripper>();
        auto firstChunk = std::make_shared<bool>(true);
        options.filterChunk = [stripper, firstChunk](const QByteArray &chunk) {
            if (*firstChunk && !chunk.isEmpty()) {
                *firstChunk = false;
                CastLog::write(kLog, QStringLiteral("stripping body starting %1").arg(_identifyByteSignature(chunk.left(8))));
            }
            return stripper->process(chunk);
        };
        options.finishBody = [stripper] { return stripper->flush(); };
    }
    options.onFinished = [source, stripper](bool ok, const QString &error) {
        if (!ok)
            CastLog::write(kLog, QStringLiteral("relay of %1 ended: %2").arg(redacted(source), error));
        if (stripper)
            CastLog::write(kLog, stripper->toString());
    };
    StreamRelay::start(upstream, writer, std::move(options));
}

// Reads a whole subtitle or playlist into memory, has a worker rewrite it and answers once.
// readSome gathers pieces on each progressed signal and leads to finish at the end of the body or
// to giveUp on failure; body->ended marks that either has happened. An idle limit, a limit on the
// whole read and kMaxPlaylistBytes bound the time and the memory.
void MediaProxy::sendWholeText(RelayUpstream *upstream, const HttpServerRequest &request, HttpResponseWriter *writer,
                               const QString &token, const QString &source, const QString &contentType, WholeText kind)
{
    QPointer<HttpResponseWriter> guard(writer);
    const HttpServerRequest requestCopy = request;
    const QByteArray contentEncoding = joinedHeaderValue(upstream->headers(), "content-encoding");
    // The body in the pieces it came in, joined on the worker: growing one buffer of megabytes
    // here would copy it (page faults and all) on the window's thread.
    struct Body
    {
        QByteArrayList parts;
        qint64 size = 0;
        bool ended = false; // read to the end or given up: nothing more to do
    };
    auto body = std::make_shared<Body>();
    auto *idleTimer = new QTimer(upstream);
    idleTimer->setSingleShot(true);
    idleTimer->setTimerType(Qt::PreciseTimer);
    idleTimer->setInterval(m_timeouts.idleMs);
    // A byte now and then keeps the idle timer from firing: the whole text has a deadline too.
    auto *wholeTimer = new QTimer(upstream);
    wholeTimer->setSingleShot(true);
    wholeTimer->setTimerType(Qt::PreciseTimer);
    upstream->setReadBufferSize(1024 * 1024);

    // Marks the body as ended and cuts the signals before abort(), so nothing enters readSome
    // again. Both timers are children of upstream and go with it.
    auto giveUp = [=](int status) {
        body->ended = true;
        upstream->disconnect(guard.data());
        upstream->abort();
        upstream->deleteLater();
        if (guard)
            guard->respond(status);
    };
    connect(idleTimer, &QTimer::timeout, writer, [=, this] {
        CastLog::write(kLog, QStringLiteral("playlist upstream sent nothing for %1 ms").arg(m_timeouts.idleMs));
        giveUp(504);
    });
    connect(wholeTimer, &QTimer::timeout, writer, [=, this] {
        // After the last byte this timer lives on until deleteLater() takes effect, so it may
        // still fire while the worker already runs.
        if (body->ended)
            return;
        CastLog::write(kLog, QStringLiteral("playlist upstream sent no whole answer within %1 ms").arg(m_timeouts.wholeTextMs));
        giveUp(504);
    });
    wholeTimer->start(m_timeouts.wholeTextMs);
    // Decoding, converting and rewriting run on a worker (a playlist at the read cap takes
    // seconds); the answer comes back to this thread, when the request is still there.
    auto finish = [=, this] {
        // The worker gets copies of all it needs, so it does not touch the proxy or its tables
        // from another thread.
        WholeTextRequest job;
        job.kind = kind == WholeText::subtitle ? WholeTextRequest::Kind::subtitle : WholeTextRequest::Kind::playlist;
        job.contentEncoding = contentEncoding;
        job.contentType = contentType;
        job.source = source;
        job.baseUrl = m_baseUrl;
        job.token = token;
        job.maxBodyBytes = kMaxPlaylistBytes;
        job.maxRewrittenLength = kMaxRewrittenPlaylistLength;
        job.maxUpstreams = kMaxRememberedUpstreams;
        auto *watcher = new QFutureWatcher<WholeTextAnswer>(guard.data()); // goes with the request
        // Connected before setFuture(), so a result that is ready at once is not missed. With the
        // writer as context, nothing is called when the request has gone.
        connect(watcher, &QFutureWatcherBase::finished, guard.data(), [=, this] {
            watcher->deleteLater();
            const WholeTextAnswer answer = watcher->result();
            if (answer.status == 502)
                CastLog::write(kLog, QStringLiteral("playlist of %1 would pass %2 characters rewritten: 502")
                                         .arg(redacted(source))
                                         .arg(kMaxRewrittenPlaylistLength));
            // The route may have been dropped meanwhile; the playlist is still answered, but its
            // addresses are only served while the route lives.
            if (!answer.upstreams.isEmpty() && m_routes.contains(token)) {
                // Remembered before the playlist is sent: the receiver may ask for a segment as
                // soon as it has the text, and handleStream would refuse an address not yet
                // listed.
                UpstreamRegistry &registry = m_upstreams[token];
                for (const QString &u : answer.upstreams)
                    registry.add(u);
            }
            if (answer.status != 200) {
                guard->respond(answer.status);
                return;
            }
            HttpHeaders headers = corsHeaders(requestCopy);
            if (!answer.contentType.isEmpty())
                headers.append(qMakePair(QByteArray("Content-Type"), answer.contentType));
            guard->respond(200, headers, answer.body);
        });
        // Moving the parts out of body is possible because ended is set and nothing is added any
        // more. The buffer is reserved at its full size once, so joining does not grow it step by
        // step.
        watcher->setFuture(QtConcurrent::run([job = std::move(job), parts = std::move(body->parts), size = body->size]() mutable {
            job.body.reserve(size);
            for (const QByteArray &part : std::as_const(parts))
                job.body += part;
            parts.clear();
            return answerWholeText(job);
        }));
    };
    auto readSome = [=] {
        if (!guard || body->ended)
            return;
        bool got = false;
        qint64 thisTurn = 0;
        for (QByteArray chunk = upstream->read(64 * 1024); !chunk.isEmpty(); chunk = upstream->read(64 * 1024)) {
            got = true;
            body->size += chunk.size();
            if (body->size > kMaxPlaylistBytes) {
                giveUp(500);
                return;
            }
            body->parts.append(QByteArray(chunk.constData(), chunk.size())); // lets the reader reuse its block
            // A fast upstream never leaves the socket empty: read on at the next timer turn (a
            // posted call would keep the loop's timers waiting), so the window's loop is not
            // held for the whole body.
            thisTurn += chunk.size();
            if (thisTurn >= 256 * 1024) {
                idleTimer->start();
                QTimer::singleShot(1, upstream, [upstream] { emit upstream->progressed(); });
                return;
            }
        }
        // Reached only when read() has nothing left, so bytes that came before an error or the end
        // have been taken in first.
        if (!upstream->error().isEmpty()) {
            CastLog::write(kLog, QStringLiteral("playlist upstream failed: %1").arg(UrlRedaction::redactText(upstream->error())));
            giveUp(500);
            return;
        }
        if (upstream->atEnd()) {
            body->ended = true;
            upstream->disconnect(guard.data());
            upstream->deleteLater();
            finish();
            return;
        }
        // A signal without data leaves a running idle timer alone; only bytes restart it, so empty
        // signals cannot put off the 504.
        if (got || !idleTimer->isActive())
            idleTimer->start();
    };
    connect(upstream, &RelayUpstream::progressed, writer, readSome);
    // The head, and perhaps some of the body, came before this connection was made, and no new
    // signal is promised for them, so one read is queued by hand. It also starts the idle timer
    // when nothing has come yet.
    QTimer::singleShot(0, writer, readSome);
}
