#pragma once
// The engine player as the video view sees it: open a stream, four event
// streams (error, buffering, track list, playing), position and duration,
// volume and track choice. IptvVideoPlayerState works only through this
// interface, so a test can hand it any engine; the app uses MpvPlaybackEngine.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct IptvEngineTrack
{
    QString id; // engine id: "auto", "no" or a number as text
    QString title;
    QString language;
};

class IptvPlaybackEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~IptvPlaybackEngine() override = default;

    // Empty when the player was created and wired; else why it failed.
    virtual QString initError() const = 0;

    // Opens the media with the fixed request headers and starts playback at
    // startSeconds (0: from the beginning; a per-file start, not a seek).
    virtual void open(const QString &url, int startSeconds) = 0;
    virtual void seek(double seconds) = 0;
    virtual void setVolume(int volume) = 0;
    virtual void setPaused(bool paused) = 0;

    virtual std::optional<double> position() const = 0;
    virtual std::optional<double> duration() const = 0;
    virtual bool isBuffering() const = 0;
    virtual bool isPlaying() const = 0;
    // Track lists as the engine orders them, pseudo-tracks "auto" and "no" first.
    virtual QList<IptvEngineTrack> audioTracks() const = 0;
    virtual QList<IptvEngineTrack> subtitleTracks() const = 0;
    virtual void selectAudioTrack(const QString &id) = 0;
    virtual void selectSubtitleTrack(const QString &id) = 0;

    // What a video surface binds to (the MpvEngine), or none.
    virtual QObject *videoSource() const { return nullptr; }

signals:
    void errorOccurred(const QString &message);
    void bufferingChanged(bool buffering);
    void tracksChanged();
    void playingChanged(bool playing);
    // Low-rate notices for the view's own display (already throttled).
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void subtitleTextChanged(const QString &text);
};

// Creates the engine player for one stream address.
using IptvPlaybackEngineFactory = std::function<std::unique_ptr<IptvPlaybackEngine>(const QString &url)>;
