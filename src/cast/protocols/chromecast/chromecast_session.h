#pragma once
// The session with one Chromecast: Cast V2 connection, default media receiver launch,
// loads through the session's own media proxy, and the receiver's reports turned into
// state, position, duration and volume.
#include "cast/core/cast_session.h"
#include "cast/core/media_proxy.h"
#include "cast/protocols/chromecast/cast_media_channel.h"
#include "cast/protocols/chromecast/cast_receiver_channel.h"
#include "cast/protocols/chromecast/real_channel_adapter.h"

#include <QPointer>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

class CompletionSignal;

// Waits and periods of a session; tests scale them down.
struct ChromecastTimeouts
{
    // TCP connect and TLS handshake: a peer that accepts and never answers is given up.
    std::chrono::milliseconds handshake{15000};
    // The LAUNCH reply.
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds load{15000};
    std::chrono::milliseconds heartbeat{5000};
    std::chrono::milliseconds poll{1000};
    std::chrono::milliseconds disconnect{3000};
};

class ChromecastSession : public CastSession
{
    Q_OBJECT
public:
    enum class LoadMode { bare, muxed };
    static QString loadModeLabel(LoadMode mode);

    explicit ChromecastSession(CastDevice device, QObject *parent = nullptr);
    ~ChromecastSession() override;

    void setTimeouts(const ChromecastTimeouts &timeouts) { m_timeouts = timeouts; }
    const ChromecastTimeouts &timeouts() const { return m_timeouts; }

    QCoro::Task<void> connect() override;
    QCoro::Task<void> loadMedia(CastMedia media) override;
    // Also ends a connect or load still waiting: they fail at once with disconnectedText().
    QCoro::Task<void> disconnect() override;

    static QString disconnectedText();

    MediaProxy &proxy() { return *m_proxy; }
    std::optional<QString> transportId() const { return m_transportId; }
    std::optional<qint64> mediaSessionId() const { return m_mediaSessionId; }
    bool isPolling() const { return m_pollTimer.isActive(); }
    bool isHeartbeatRunning() const { return m_heartbeatTimer.isActive(); }

    // "PLAYING" -> playing, ...; none for texts the receiver may add later.
    static std::optional<SessionState> mapPlayerState(const QString &playerState);
    // " [reason=..., errorCode=...]" or empty.
    static QString _formatErrorDetail(const QJsonObject &payload);
    // The token of a proxied address: its second path segment, else its last.
    static QString routeToken(const QString &proxiedUrl);

private:
    void _handleMessage(const CastMessage &message, const std::shared_ptr<CompletionSignal> &launch);
    // Fails the LAUNCH and LOAD waits still pending.
    void endPendingWaits();
    void _handleMediaStatus(const QJsonObject &payload);
    void _onSocketLost(const QString &cause = QString());
    void send(const QString &destination, const QString &ns, const QByteArray &json);

    QCoro::Task<void> _attemptLoad(QString label, CastMediaType effectiveType, CastMedia media, QString proxiedUrl);
    std::shared_ptr<CompletionSignal> _waitForMediaStatus(int requestId, std::optional<qint64> priorId);
    void cancelLoadWait();

    void startHeartbeat();
    void startPolling();
    void stopPolling() { m_pollTimer.stop(); }
    void cancelMessageSubscription();

    ChromecastTimeouts m_timeouts;
    RealChannelAdapter m_channel;
    MediaProxy *m_proxy;
    CastReceiverChannel m_receiverChannel;
    CastMediaChannel m_mediaChannel;
    std::optional<QString> m_transportId;
    std::optional<qint64> m_mediaSessionId;
    QList<QMetaObject::Connection> m_loadWaitSubscription;
    std::shared_ptr<CompletionSignal> m_loadOutcome;
    std::shared_ptr<CompletionSignal> m_launch;
    // Counts connects and disconnects: a connect resuming after a newer one began leaves it alone.
    quint64 m_generation = 0;
    QTimer m_pollTimer;
    bool m_isLoading = false;
    QSet<qint64> m_deprecatedMediaSessionIds;
    QTimer m_heartbeatTimer;
    QList<QMetaObject::Connection> m_messageSubscription;
};
