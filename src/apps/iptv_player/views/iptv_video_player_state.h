#pragma once
// The state of the one video view used everywhere (live, radio, films,
// episodes, recordings, downloads, multi-view slots, local video).
//
// Around the engine it adds the request headers, bounded reconnection after
// engine errors (three attempts after 1.5 s, 3 s and 4.5 s, then error()), a
// stall watchdog (3 s live, 8 s on-demand), track labels and choice by label
// (with the languages an HLS stream's segments carry, see HlsTrackLanguageHints),
// and a resume-point saver every 5 s ("iptv_vod_progress:" + URL, or + the progress key
// when one is given: a file played through a local address that changes). YouTube
// addresses play in the embedded web player instead (qml/IptvYoutubePlayer.qml).
//
// Attempt states: starting (!_isInitialized) -> wired (_isInitialized, media
// opening) -> playing -> steady (10 s of playback without a stall: attempt count
// back to 0). An error or a stall -> reconnecting (player disposed, timer
// pending) -> wired again. A stream that plays a few seconds between stalls thus
// still uses up its three attempts and reaches error().
//
// All of it runs on the UI thread. The engine and the clock are injectable:
// tests hand in a headless engine factory and a clock they advance by hand.
// In QML the view is qml/IptvVideoPlayer.qml; parameters changed together in
// one turn of the event loop are applied together, as one rebuild.
#include "apps/iptv_player/views/hls_track_language_hints.h"
#include "apps/iptv_player/views/iptv_player_clock.h"
#include "core/preference_keys.h"
#include "media/iptv_playback_engine.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <QtQml/qqmlregistration.h>

class Preferences;

class IptvVideoPlayerState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // View parameters.
    Q_PROPERTY(QString streamUrl READ streamUrl WRITE setStreamUrl NOTIFY parametersChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY parametersChanged)
    Q_PROPERTY(int startPositionSeconds READ startPositionSeconds WRITE setStartPositionSeconds NOTIFY parametersChanged)
    // What the resume point is stored under; "" stores it under the stream URL.
    Q_PROPERTY(QString progressKey READ progressKey WRITE setProgressKey NOTIFY parametersChanged)
    Q_PROPERTY(QString selectedAudioTrack READ selectedAudioTrack WRITE setSelectedAudioTrack NOTIFY parametersChanged)
    Q_PROPERTY(QString selectedSubtitleTrack READ selectedSubtitleTrack WRITE setSelectedSubtitleTrack NOTIFY parametersChanged)
    // State shown by the view.
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY stateChanged)
    Q_PROPERTY(bool isReconnecting READ isReconnecting NOTIFY stateChanged)
    Q_PROPERTY(int reconnectAttempts READ reconnectAttempts NOTIFY stateChanged)
    Q_PROPERTY(int maxReconnectAttempts READ maxReconnectAttempts CONSTANT)
    Q_PROPERTY(bool isYoutube READ isYoutube NOTIFY stateChanged)
    Q_PROPERTY(bool isYoutubeReady READ isYoutubeReady NOTIFY stateChanged)
    Q_PROPERTY(QString youtubeEmbedUrl READ youtubeEmbedUrl NOTIFY stateChanged)
    Q_PROPERTY(QObject *videoSource READ videoSource NOTIFY stateChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY positionChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)

public:
    static constexpr int kMaxReconnectAttempts = 3;
    static constexpr int kReconnectStepMs = 1500;
    static constexpr int kLiveStallMs = 3000;
    static constexpr int kOnDemandStallMs = 8000;
    static constexpr int kProgressIntervalMs = 5000;
    // Playback must run this long without a stall before the attempts count as used up no more.
    static constexpr int kSteadyPlaybackMs = 10000;
    static inline const QString kProgressKeyPrefix = PreferenceKeys::vodProgress;

    explicit IptvVideoPlayerState(QObject *parent = nullptr);
    ~IptvVideoPlayerState() override; // the view's dispose

    // Injection (before mount). Defaults: libmpv through the render API, the event-loop clock.
    void setEngineFactory(IptvPlaybackEngineFactory factory) { m_factory = std::move(factory); }
    void setClock(std::shared_ptr<IptvPlayerClock> clock) { m_clock = std::move(clock); }
    // The factory of views created from QML (tests use a null audio output).
    static void setDefaultEngineFactory(IptvPlaybackEngineFactory factory);

    // The view's start. QML calls it when the component is complete.
    void mount();
    void classBegin() override {}
    void componentComplete() override { mount(); }
    // Applies parameter changes made since the last call, in the view's order
    // (volume, address, audio track, subtitle track). Runs by itself one turn
    // after a setter; tests may call it directly.
    Q_INVOKABLE void applyParameterChanges();

    // Default on-screen controls.
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seekTo(double seconds);
    // The video surface's place for the aspect mode (see VideoSurfaceLayout).
    Q_INVOKABLE QVariantMap surfaceLayout(double width, double height, const QVariant &aspectRatio) const;

    QString streamUrl() const { return m_params.streamUrl; }
    void setStreamUrl(const QString &v);
    bool muted() const { return m_params.muted; }
    void setMuted(bool v);
    int startPositionSeconds() const { return m_params.startPositionSeconds; }
    void setStartPositionSeconds(int v);
    QString progressKey() const { return m_params.progressKey; }
    void setProgressKey(const QString &v);
    QString selectedAudioTrack() const { return m_params.selectedAudioTrack; }
    void setSelectedAudioTrack(const QString &v);
    QString selectedSubtitleTrack() const { return m_params.selectedSubtitleTrack; }
    void setSelectedSubtitleTrack(const QString &v);

    bool isMounted() const { return _mounted; }
    bool isInitialized() const { return _isInitialized; }
    bool isReconnecting() const { return _isReconnecting; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    int maxReconnectAttempts() const { return kMaxReconnectAttempts; }
    bool isYoutube() const { return isYoutubeUrl(m_applied.streamUrl); }
    bool isYoutubeReady() const { return _isYoutubeReady; }
    QString youtubeEmbedUrl() const;
    QObject *videoSource() const;
    QString subtitleText() const { return m_subtitleText; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool playing() const { return m_playing; }
    IptvPlaybackEngine *player() const { return _player.get(); }
    bool hasPendingReconnect() const { return bool(_reconnectTimer); }
    bool hasStallWatchdog() const { return bool(_stallTimer); }
    bool hasSteadyPlaybackTimer() const { return bool(_steadyTimer); }

    // The label of a track: its title, else its language, else its engine id.
    static QString trackLabel(const IptvEngineTrack &track);
    static QStringList trackLabels(const QList<IptvEngineTrack> &tracks);
    static bool isYoutubeUrl(const QString &url);
    // Films, episodes and files: a longer stall is tolerated before reconnecting.
    static bool isOnDemandStream(const QString &url);

signals:
    void parametersChanged();
    void stateChanged();
    void subtitleTextChanged();
    void positionChanged();
    void playingChanged();
    // The view's callbacks.
    void error();
    void tracksChanged(const QStringList &audioLabels, const QStringList &subtitleLabels);
    void progress(const QString &streamUrl, int seconds);

private:
    struct Parameters
    {
        QString streamUrl;
        bool muted = false;
        int startPositionSeconds = 0;
        QString progressKey;
        QString selectedAudioTrack;
        QString selectedSubtitleTrack;
    };

    void scheduleApply();
    void startForCurrentUrl();
    void _initDesktopPlayer();
    void _initYoutubePlayer();
    void _disposeYoutubePlayer();
    void _triggerReconnection();
    void _startProgressTimer();
    void progressTick();
    void onEngineError(const QString &message);
    void onBuffering(bool buffering);
    void onTracks();
    void onPlaying(bool playing);
    void startSteadyPlaybackTimer();
    // Cancels the engine subscriptions and disposes the player of this attempt.
    void disposePlayer();
    void selectTrackByLabel(bool audio, const QString &label);
    // The engine's tracks with the languages its HLS reader left out.
    QList<IptvEngineTrack> audioTracks();
    QList<IptvEngineTrack> subtitleTracks();

    IptvPlaybackEngineFactory m_factory;
    std::shared_ptr<IptvPlayerClock> m_clock;
    Parameters m_params;  // as last set
    Parameters m_applied; // as the view last acted on them
    bool m_applyScheduled = false;

    std::unique_ptr<IptvPlaybackEngine> _player;
    std::optional<QString> _youtubeController; // the video id loaded in the embedded player
    bool _mounted = false;
    bool _isYoutubeReady = false;
    bool _isInitialized = false;
    bool _isReconnecting = false;
    int _reconnectAttempts = 0;
    Preferences *_prefs = nullptr;
    std::unique_ptr<IptvPlayerTimer> _progressTimer;
    std::unique_ptr<IptvPlayerTimer> _stallTimer;
    std::unique_ptr<IptvPlayerTimer> _reconnectTimer;
    std::unique_ptr<IptvPlayerTimer> _steadyTimer; // runs from the start of playback until the count resets

    HlsTrackLanguageHints m_trackLanguages;
    QString m_subtitleText;
    double m_position = 0;
    double m_duration = 0;
    bool m_playing = false;
};
