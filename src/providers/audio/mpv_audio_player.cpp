/*
 * Drives one MpvEngine as a sound-only player and turns its events into load and playback results.
 * load() marks a load as pending in m_loading; the engine's next file-loaded or file-error event
 * settles it through loadFinished, while an error with no load pending becomes playbackFailed.
 * play() and stop() only switch the pause property, so a stop keeps the file and its position.
 * loadWithin() adds a deadline and a single answer on top of load().
 */
#include "providers/audio/mpv_audio_player.h"

#include "media/mpv/mpv_library.h"
#include "media/mpv/mpv_names.h"

#include <QPointer>
#include <QTimer>
#include <mpv/client.h>

MpvOptions MpvAudioPlayer::audioOnlyOptions(const QByteArray &audioOutput, bool keepOpen)
{
    MpvOptions options{
        {MpvNames::Vid, "no", "sound only: no video track is decoded"},
        {MpvNames::Vo, "null", "never opens a window"},
        {MpvNames::Idle, "yes", "the player waits for its next sound without a file"},
        {MpvNames::KeepOpen, keepOpen ? "yes" : "no", "keep the sound loaded at its end, to rewind and play it again"},
        {MpvNames::Pause, "yes", "load() only loads; play() starts"},
        {MpvNames::Terminal, "no", "no console output from the engine; we log ourselves"},
        {MpvNames::Ytdl, "no", "never hand an address to an external downloader program"},
        {MpvNames::InputDefaultBindings, "no", "the engine reacts to no keys of its own"},
        {MpvNames::LoadScripts, "no", "no user scripts from the engine's configuration run inside the app"},
        {MpvNames::AudioClientName, "IPTV Viremo", "the name the system's sound mixer shows"},
    };
    options.append({MpvNames::Ao, audioOutput.isEmpty() ? QByteArray(MpvNames::DesktopAudioOutputs) : audioOutput,
                    "a chosen sound output (null in tests); else the desktop's sound servers, never SDL"});
    return options;
}

MpvAudioPlayer::MpvAudioPlayer(const QByteArray &audioOutput, const QString &logTag, bool keepOpen, QObject *parent)
    : QObject(parent), m_engine(std::make_unique<MpvEngine>(audioOnlyOptions(audioOutput, keepOpen), logTag))
{
    connect(m_engine.get(), &MpvEngine::fileLoaded, this, [this] {
        // Only a pending load is answered.
        if (!m_loading)
            return;
        // Cleared before the signal, because a receiver may call load() again at once and that new
        // pending mark must survive.
        m_loading = false;
        emit loadFinished(true, QString());
    });
    connect(m_engine.get(), &MpvEngine::fileEnded, this, &MpvAudioPlayer::onFileEnded);
    connect(m_engine.get(), &MpvEngine::playbackRestarted, this, &MpvAudioPlayer::playbackRestarted);
}

void MpvAudioPlayer::onFileEnded(int reason, int error)
{
    if (reason == MPV_END_FILE_REASON_EOF) {
        m_loadedSource.clear();
        emit completed();
        return;
    }
    // The remaining reasons are no failures: with "replace" the old file ends as stopped, and
    // reporting that would wrongly fail the new load.
    if (reason != MPV_END_FILE_REASON_ERROR)
        return;
    const QString text = MpvLibrary::errorText(error);
    m_loadedSource.clear();
    if (m_loading) {
        m_loading = false;
        emit loadFinished(false, text);
    } else {
        emit playbackFailed(text);
    }
}

void MpvAudioPlayer::setVolume(double volume)
{
    // The engine counts in percent: 0.6 becomes 60, and 1.4 is cut to 1.0 and becomes 100.
    m_volume = qBound(0.0, volume, 1.0);
    m_engine->setProperty(MpvNames::Volume, m_volume * 100.0);
}

void MpvAudioPlayer::setLooping(bool looping)
{
    m_engine->setProperty(MpvNames::Loop, looping ? QStringLiteral("inf") : QStringLiteral("no"));
}

void MpvAudioPlayer::stop()
{
    ++m_stopCount;
    m_engine->setProperty(MpvNames::Pause, true);
}

void MpvAudioPlayer::load(const QString &source)
{
    ++m_loadCount;
    m_loadedSource = source;
    // Without a working engine the answer comes before load() returns, so receivers must be
    // connected beforehand.
    if (!isValid()) {
        m_loadedSource.clear();
        emit loadFinished(false, errorString());
        return;
    }
    m_loading = true;
    // A result of 0 means the command was not accepted, so no engine event would follow to settle
    // the load.
    if (m_engine->command(QVariantList{MpvNames::LoadFile, source, QStringLiteral("replace")}) == 0) {
        m_loading = false;
        m_loadedSource.clear();
        emit loadFinished(false, QStringLiteral("the engine refused the load command"));
    }
}

void MpvAudioPlayer::loadWithin(const QString &source, int timeoutMs, QObject *context, LoadResult done)
{
    // Shared, because the two connections below hold their own copies of the answer function and
    // must see the same flag.
    auto answered = std::make_shared<bool>(false);
    // Both connections hang on this object, so deleting it drops the listener and the timer
    // together. As a child of the player it also goes when the player does, and then done is not
    // called.
    auto *watcher = new QObject(this);
    auto answer = [answered, done, watcher, guard = QPointer<QObject>(context)](bool ok, const QString &error, bool timedOut) {
        // deleteLater() waits for the event loop, so the other source can still fire in between;
        // the flag keeps done to one call.
        if (*answered)
            return;
        *answered = true;
        watcher->deleteLater();
        // If the context is gone, the watcher is still cleaned up but done is not called.
        if (guard)
            done(ok, error, timedOut);
    };
    connect(this, &MpvAudioPlayer::loadFinished, watcher, [answer](bool ok, const QString &error) { answer(ok, error, false); });
    // The time-out only answers the caller; the load itself is not cancelled.
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, watcher, [answer] { answer(false, QStringLiteral("time-out"), true); });
    load(source);
}

void MpvAudioPlayer::seekToStart()
{
    // Moves to second 0 and leaves the pause state alone, so a stopped sound stays silent until
    // play().
    m_engine->command(QVariantList{MpvNames::Seek, 0, QStringLiteral("absolute")});
}

void MpvAudioPlayer::play()
{
    ++m_playCount;
    m_engine->setProperty(MpvNames::Pause, false);
}
