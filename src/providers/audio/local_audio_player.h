#pragma once
// The simple audio player of the local music screen, on libmpv's audio-only handle
// (MpvAudioPlayer): set a file source and wait for it, play, pause, seek to a
// millisecond, and reports of the position (at most every 250 ms), the length and
// the playing state (playing = not paused and not at the end).
// Destroying it stops the sound at once and frees the handle.
#include "providers/audio/mpv_audio_player.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class LocalAudioPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPositionIntervalMs = 250;
    static constexpr int kOpenTimeoutMs = 15000;

    explicit LocalAudioPlayer(const QByteArray &audioOutput, QObject *parent = nullptr);
    ~LocalAudioPlayer() override;

    // Opens the file paused; done(ok, error) once, unless context is gone first.
    // The reports start once the file is open.
    using Done = std::function<void(bool ok, const QString &error)>;
    void setFilePath(const QString &path, QObject *context, Done done);

    void play();
    void pause();
    void seekMs(qint64 ms);

    // The latest position the engine reported (not held back by the report interval).
    qint64 positionMs() const;
    qint64 durationMs() const { return m_durationMs; }
    bool isPlaying() const { return m_playing; }
    // The engine underneath: tests read the player's core through it (MpvEngine::property).
    MpvEngine &engine() { return m_player->engine(); }

signals:
    void positionChanged(qint64 ms);
    // 0 while the length is unknown.
    void durationChanged(qint64 ms);
    void playerStateChanged(bool playing);

private:
    void onProperty(const QByteArray &name, const QVariant &value);
    void updatePlaying();

    std::unique_ptr<MpvAudioPlayer> m_player;
    bool m_open = false;
    bool m_paused = true;
    bool m_atEnd = false;
    bool m_playing = false;
    qint64 m_durationMs = 0;
};
