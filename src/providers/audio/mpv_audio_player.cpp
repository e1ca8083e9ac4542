#include "providers/audio/mpv_audio_player.h"

#include "apps/iptv_player/views/mpv/mpv_names.h"

#include <mpv/client.h>

namespace {
MpvOptions audioOnlyOptions(const QByteArray &audioOutput)
{
    MpvOptions options{
        {MpvNames::Vid, "no"},
        {MpvNames::Vo, "null"},
        {MpvNames::Idle, "yes"},
        // The file stays loaded at its end, so it can be rewound and played again.
        {MpvNames::KeepOpen, "yes"},
        {MpvNames::Pause, "yes"},
        {MpvNames::Terminal, "no"},
        {MpvNames::Ytdl, "no"},
        {MpvNames::InputDefaultBindings, "no"},
        {MpvNames::AudioClientName, "IPTV Viremo"},
    };
    if (!audioOutput.isEmpty())
        options.append({MpvNames::Ao, audioOutput});
    return options;
}
} // namespace

MpvAudioPlayer::MpvAudioPlayer(const QByteArray &audioOutput, const QString &logTag, QObject *parent)
    : QObject(parent), m_engine(std::make_unique<MpvEngine>(audioOnlyOptions(audioOutput), logTag))
{
    connect(m_engine.get(), &MpvEngine::fileLoaded, this, [this] {
        if (!m_loading)
            return;
        m_loading = false;
        emit loadFinished(true, QString());
    });
    connect(m_engine.get(), &MpvEngine::fileEnded, this, &MpvAudioPlayer::onFileEnded);
    connect(m_engine.get(), &MpvEngine::playbackRestarted, this, &MpvAudioPlayer::playbackRestarted);
}

void MpvAudioPlayer::onFileEnded(int reason, int error)
{
    if (reason != MPV_END_FILE_REASON_ERROR)
        return;
    const QString text = QString::fromUtf8(mpv_error_string(error));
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
    if (!isValid()) {
        m_loadedSource.clear();
        emit loadFinished(false, errorString());
        return;
    }
    m_loading = true;
    if (m_engine->command(QVariantList{MpvNames::LoadFile, source, QStringLiteral("replace")}) == 0) {
        m_loading = false;
        m_loadedSource.clear();
        emit loadFinished(false, QStringLiteral("the engine refused the load command"));
    }
}

void MpvAudioPlayer::seekToStart()
{
    m_engine->command(QVariantList{MpvNames::Seek, 0, QStringLiteral("absolute")});
}

void MpvAudioPlayer::play()
{
    ++m_playCount;
    m_engine->setProperty(MpvNames::Pause, false);
}
