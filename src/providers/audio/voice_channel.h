#pragma once
// The voice channel of the global audio: a first-in first-out queue of spoken
// lines played one after another on one player. While a voice speaks the music
// is lowered to 0.4; the "voice active" flag drops 2 s after the queue ran dry.
// Voices under "voices/" come from the portal ("/api/voices/..."); other voice
// paths are looked for as shipped assets first, then on the portal.
#include "providers/audio/audio_settings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class MpvAudioPlayer;
class MusicChannel;

class VoiceChannel : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void(bool)> setVoiceActive;
        std::function<QString()> language; // the application locale's language code
    };

    VoiceChannel(AudioSettings settings, MusicChannel *music, Hooks hooks, QObject *parent = nullptr);
    ~VoiceChannel() override;

    // Queues a voice (a path containing "voices/") in its language form and runs the queue.
    void enqueue(const QString &path);

    // "voices/hello.mp3" -> "voices/es_hello.mp3"; "voices/bingo/b12.mp3" -> "voices/bingo/es/b12.mp3";
    // a name that already starts with a language code and "_" is kept.
    static QString resolveVoicePath(const QString &path, const QString &language);
    // Where the portal serves a voice: base + "/api/voices/" + the part after "voices/".
    static QString portalVoiceUrl(const QString &voicePath);

    void setMuted(bool muted);
    bool isRunning() const { return m_running; }
    int queued() const { return m_queue.size(); }
    // The player's current state for diagnostics and tests (made on first use).
    MpvAudioPlayer &player();

    // Time-outs of the load steps (ms); tests shorten them.
    struct Timeouts
    {
        int url = 10000;
        int asset = 6000;
        int assetWithoutLanguage = 4000;
        int portal = 15000;
    };
    void setTimeouts(const Timeouts &t) { m_timeouts = t; }

private:
    struct QueuedVoice
    {
        QString path;
        int number = 0;
    };
    using Done = std::function<void(const QString &error)>;

    void _processVoiceQueue();
    void playNext();
    void finishRun();
    void _playVoiceDirectly(const QString &path, Done done);
    void attemptVoice(const QString &path, bool mayRetry, Done done);
    void _loadVoiceOrUrl(const QString &path, std::function<void(bool loaded, const QString &error, bool timedOut)> done);
    void tryLoadChain(QStringList sources, QList<int> timeouts, QString lastError, bool lastTimedOut,
                      std::function<void(bool loaded, const QString &error, bool timedOut)> done);
    void recreatePlayer();

    AudioSettings m_settings;
    MusicChannel *m_music;
    Hooks m_hooks;
    Timeouts m_timeouts;
    std::unique_ptr<MpvAudioPlayer> m_player;
    bool m_muted = false;
    QList<QueuedVoice> m_queue;
    int m_counter = 0;
    bool m_running = false;
    QTimer m_voiceFlagTimer;
};
