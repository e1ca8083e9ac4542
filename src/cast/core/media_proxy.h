#pragma once
// The HTTP server on this machine through which a receiver fetches everything it plays.
// Media is registered under an unguessable 16-character token; the receiver is given the
// proxy's address, and the proxy fetches the real source and passes it on (HLS playlists
// rewritten so that their segments come back through the proxy too).
//
// A route only ever fetches an http/https address that the proxy itself registered, or that it
// wrote into a playlist it rewrote for that route: a "url" query naming anything else is refused,
// so a device that learns a token cannot turn the proxy into an open relay. Whatever a playlist
// or a redirect names, every fetch of a route goes only to addresses in reach of the registered
// stream's own (see FetchScope): a stream on the internet never leads the proxy into this
// machine or its network.
//
// An upstream gets 15 s to send its status and headers (then the receiver gets 504) and may
// then go at most 20 s without a byte while the receiver waits (then the connection ends). A
// playlist or subtitle that the proxy reads whole must also come whole within 15 s of its
// headers, however it trickles (then 504).
#include "cast/core/hls_alt_audio_planner.h"
#include "core/net/address_class.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

class HttpServer;
class HttpResponseWriter;
struct HttpServerRequest;
class RelayUpstream;

class MediaProxy : public QObject
{
    Q_OBJECT
public:
    enum class RouteType { remote, hlsStream, localFile, altAudioMuxed };

    struct Timeouts
    {
        int headersMs = 15000; // until the upstream's status and headers
        int idleMs = 20000;    // then, without a byte while the receiver waits for one
        // A playlist or subtitle read whole, from its headers to its last byte. Such a text is a
        // few KiB and a live playlist is replaced every few seconds: one still arriving after
        // 15 s is of no use to a receiver (the app's own list download gets as long).
        int wholeTextMs = 15000;
    };

    explicit MediaProxy(QObject *parent = nullptr);
    ~MediaProxy() override;

    void setTimeouts(const Timeouts &timeouts) { m_timeouts = timeouts; }
    // How addresses are classed; media registered from now on use it.
    void setAddressClassifier(AddressClass::Classifier classifier) { m_classifier = std::move(classifier); }

    // Binds to this machine's address that reaches the receiver (127.0.0.1 for a receiver on
    // loopback). Does nothing when already running. Throws CastException when no address fits.
    QCoro::Task<void> start(QString receiverAddress);
    // Drops the server and every open connection, and forgets all routes.
    QCoro::Task<void> stop();
    bool isRunning() const;

    // baseUrl + "/stream/" + a new token.
    QString registerMedia(const QString &url, bool stripDvbTables = true);
    // baseUrl + "/synthetic/" + a new token: a one-entry VOD playlist wrapping the URL.
    QString wrapInHlsPlaylist(const QString &url);
    // baseUrl + "/alt-audio/" + a new token + "/master.m3u8": a plain single-stream presentation
    // of an HLS source with a separate audio rendition (each segment remuxed with its audio);
    // none when the source has no such rendition, is live, encrypted or fMP4, or planning fails.
    QCoro::Task<std::optional<QString>> registerAltAudioMuxed(QString masterUrl);
    // Deadlines and size caps of the alternate-audio fetches; for the planner made from now on.
    void setAltAudioLimits(const HlsAltAudioPlanner::Limits &limits) { m_altAudioLimits = limits; }
    // Keeps only what the token (and a synthetic playlist under it) needs; forgets the rest.
    void cleanupPreviousMedia(const QString &token);

    // "http://" + address + ":" + port; none while stopped.
    std::optional<QString> baseUrl() const { return m_baseUrl; }

    // Most upstream addresses a rewritten route remembers; live playlists keep adding new
    // segments, the oldest are forgotten first.
    static constexpr int kMaxRememberedUpstreams = 4096;
    // Largest playlist or subtitle read whole.
    static constexpr qint64 kMaxPlaylistBytes = 8 * 1024 * 1024;
    // Longest rewritten playlist, in characters; a longer one is answered 502.
    static constexpr qsizetype kMaxRewrittenPlaylistLength = 4 * kMaxPlaylistBytes;

    // A route of any type under a new token (the token is returned). The app registers only
    // remote and alternate-audio routes; the local-file and whole-stream kinds are reached this way only.
    QString _addRoute(RouteType type, const QString &url);

    static QString newToken();
    static bool _isSubtitleFile(const QString &path);
    static QString _contentTypeForPath(const QString &path);
    static bool _isHlsResponse(const QString &sourceUrl, const QString &contentType);
    static bool _isSubtitleResponse(const QString &sourceUrl, const QString &contentType);
    // A short label for a body's first bytes, for the debug line ("mpeg-ts (0x47)", "png", ...).
    static QString _identifyByteSignature(const QByteArray &bytes);

private:
    struct ProxyRoute
    {
        RouteType type = RouteType::remote;
        QString url;
        bool stripDvbTables = true;
        FetchScopePtr scope; // where fetches for this route may go
        std::shared_ptr<const HlsAltAudioPlan> plan; // alternate-audio routes only
    };
    struct SyntheticContent
    {
        QString text;
        QString contentType;
    };
    // Upstream addresses a route may fetch besides its own URL, oldest first.
    struct UpstreamRegistry
    {
        QList<QString> order;
        QSet<QString> urls;
        void add(const QString &url);
    };

    void handleRequest(const HttpServerRequest &request, HttpResponseWriter *writer);
    void handleStream(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &token);
    void handleSynthetic(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &token);
    void handleAltAudio(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &path);
    void _handleFileRequest(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &token);
    // The whole presentation as one MPEG-TS body (see HlsStreamHandler).
    void _handleHlsStreamRequest(const HttpServerRequest &request, HttpResponseWriter *writer, const QString &token);
    void answerUpstream(RelayUpstream *upstream, const HttpServerRequest &request, HttpResponseWriter *writer,
                        const QString &token, const QString &source, bool hasUrlQuery, bool stripDvbTables);
    enum class WholeText { playlist, subtitle };
    // Reads a 200 answer whole (at most kMaxPlaylistBytes) and answers it rewritten (a playlist)
    // or as WebVTT (a subtitle), worked out off this thread (see WholeTextAnswer).
    void sendWholeText(RelayUpstream *upstream, const HttpServerRequest &request, HttpResponseWriter *writer,
                       const QString &token, const QString &source, const QString &contentType, WholeText kind);

    QPointer<HttpServer> m_server;
    std::optional<QString> m_baseUrl;
    QHash<QString, ProxyRoute> m_routes;
    QHash<QString, SyntheticContent> m_synthetic;
    QHash<QString, UpstreamRegistry> m_upstreams;
    Timeouts m_timeouts;
    HlsAltAudioPlanner::Limits m_altAudioLimits;
    // Made at the first alternate-audio registration, dropped at stop. Shared so that a plan or
    // a mux still running when the proxy stops keeps what it uses.
    std::shared_ptr<HlsAltAudioPlanner> m_altAudioPlanner;
    std::shared_ptr<HlsAltAudioSegmentMuxer> m_segmentMuxer;
    AddressClass::Classifier m_classifier = AddressClass::classify;
};
