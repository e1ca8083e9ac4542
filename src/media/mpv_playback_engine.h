#pragma once
// IptvPlaybackEngine over one libmpv player (MpvEngine).
//
// Error stream: engine log messages at level "error" from the modules "file",
// "vd", "ad", "cplayer" and "stream", and from "ffmpeg" when they begin with "tcp:"; a sound
// device that cannot be opened is not one (the picture plays on without sound).
// Buffering: the core waits for data while not paused, or it paused for the cache.
// Playing: a file is loaded and playback runs unpaused.
#include "media/iptv_playback_engine.h"
#include "media/mpv/mpv_engine.h"

#include <QVariantList>

class MpvPlaybackEngine : public IptvPlaybackEngine
{
    Q_OBJECT
public:
    struct Config
    {
        bool renderVideo = true;   // vo=libmpv (shown by MpvVideoItem), else vo=null
        QByteArray audioOutput;    // empty: default device; "null" in tests
    };
    MpvPlaybackEngine(const QString &url, const Config &config, QObject *parent = nullptr);
    ~MpvPlaybackEngine() override;

    // A factory for IptvVideoPlayerState.
    static IptvPlaybackEngineFactory factory(const Config &config);

    QString initError() const override;
    void open(const QString &url, int startSeconds) override;
    void seek(double seconds) override;
    void setVolume(int volume) override;
    void setPaused(bool paused) override;
    std::optional<double> position() const override;
    std::optional<double> duration() const override;
    bool isBuffering() const override { return m_buffering; }
    bool isPlaying() const override { return m_playing; }
    QList<IptvEngineTrack> audioTracks() const override { return m_audio; }
    QList<IptvEngineTrack> subtitleTracks() const override { return m_subtitles; }
    void selectAudioTrack(const QString &id) override;
    void selectSubtitleTrack(const QString &id) override;
    QObject *videoSource() const override { return m_engine; }

    MpvEngine *engine() const { return m_engine; }

    static bool isReportedError(const QString &prefix, const QString &level, const QString &text);

private:
    void onProperty(const QByteArray &name, const QVariant &value);
    void onLog(const QString &prefix, const QString &level, const QString &text);
    void updateStates();
    void parseTracks(const QVariantList &list);
    void sendOpen();

    MpvEngine *m_engine = nullptr;
    bool m_pause = true;
    bool m_coreIdle = true;
    bool m_pausedForCache = false;
    bool m_fileLoaded = false;
    bool m_buffering = false;
    bool m_playing = false;
    QList<IptvEngineTrack> m_audio;
    QList<IptvEngineTrack> m_subtitles;
    QString m_pendingUrl;
    int m_pendingStart = 0;
    bool m_openPending = false;
};
