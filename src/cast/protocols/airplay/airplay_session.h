#pragma once
// Session for an AirPlay video receiver: "/server-info" at connect, "/play" with an address on
// the session's own media proxy, "/playback-info" once a second, "/stop" at disconnect.
//
// A load or poll that resumes after disconnect (or a new connect) touches nothing: every wait
// is followed by a check that the connection it started on is still the current one.
#include "cast/core/cast_session.h"
#include "cast/protocols/airplay/airplay_client.h"

#include <QPointer>
#include <QTimer>

class MediaProxy;

class AirPlaySession : public CastSession
{
    Q_OBJECT
public:
    explicit AirPlaySession(CastDevice device, QObject *parent = nullptr);
    ~AirPlaySession() override;

    void setTimeouts(const AirPlayTimeouts &timeouts) { m_timeouts = timeouts; }
    const AirPlayTimeouts &timeouts() const { return m_timeouts; }

    QCoro::Task<void> connect() override;
    QCoro::Task<void> loadMedia(CastMedia media) override;
    QCoro::Task<void> disconnect() override;

    MediaProxy &proxy() { return *m_proxy; }
    AirPlayClient *client() const { return m_client; }

    void _updateFromPlaybackInfo(const PlaybackInfo &info);

private:
    void startPolling();
    void stopPolling();
    QCoro::Task<void> pollOnce();
    void dropClient();

    AirPlayTimeouts m_timeouts;
    QPointer<AirPlayClient> m_client;
    MediaProxy *m_proxy;
    QTimer m_pollTimer;
    bool m_isPolling = false;
    bool m_isLoading = false;
    quint64 m_generation = 0; // a new value for every client; waits compare it when they resume
};
