#pragma once
// A simple audio player on its own libmpv handle without any video output
// (vid=no, vo=null): load a file or URL, set the volume, stop, rewind, play.
// Commands go to libmpv asynchronously and run there in the order given, so a
// caller may stop, set the volume, load, rewind and play in one go.
#include "media/mpv/mpv_engine.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class MpvAudioPlayer : public QObject
{
    Q_OBJECT
public:
    // audioOutput: libmpv's "ao" ("null" plays silently in real time); empty for the default device.
    // keepOpen: the source stays loaded at its end, so that it can be rewound and played
    // again; without it the player lets go of the source at its end and reports completed().
    MpvAudioPlayer(const QByteArray &audioOutput, const QString &logTag, bool keepOpen = true, QObject *parent = nullptr);

    // The creation options of such a player.
    static MpvOptions audioOnlyOptions(const QByteArray &audioOutput, bool keepOpen);

    bool isValid() const { return m_engine->isValid(); }
    QString errorString() const { return m_engine->errorString(); }
    MpvEngine &engine() { return *m_engine; }

    // 0 to 1.
    void setVolume(double volume);
    double volume() const { return m_volume; }
    void setLooping(bool looping);

    // Stops what is playing; the loaded source stays (a later play goes on from where it stopped).
    void stop();
    // Opens a file path or URL in place of the current source, without playing it;
    // loadFinished reports the outcome.
    void load(const QString &source);
    // The source of the last load, empty when nothing is loaded or the last load failed.
    QString loadedSource() const { return m_loadedSource; }
    bool isLoading() const { return m_loading; }
    // load() with one answer: the load's outcome, or timedOut after timeoutMs.
    // Nothing is called once context is gone.
    using LoadResult = std::function<void(bool ok, const QString &error, bool timedOut)>;
    void loadWithin(const QString &source, int timeoutMs, QObject *context, LoadResult done);
    void seekToStart();
    void play();

    // How often each step was asked for (diagnostics and tests).
    int loadCount() const { return m_loadCount; }
    int playCount() const { return m_playCount; }
    int stopCount() const { return m_stopCount; }

signals:
    void loadFinished(bool ok, const QString &error);
    // The loaded source failed while playing.
    void playbackFailed(const QString &error);
    // Playback (re)started at a position: after a load with play, or after a rewind.
    void playbackRestarted();
    // The loaded source played to its end (players made without keepOpen).
    void completed();

private:
    void onFileEnded(int reason, int error);

    std::unique_ptr<MpvEngine> m_engine;
    QString m_loadedSource;
    bool m_loading = false;
    double m_volume = 1.0;
    int m_loadCount = 0;
    int m_playCount = 0;
    int m_stopCount = 0;
};
