#include "providers/audio/local_audio_player.h"

#include "media/mpv/mpv_names.h"

#include <cmath>

namespace {
qint64 toMs(const QVariant &seconds)
{
    bool ok = false;
    const double s = seconds.toDouble(&ok);
    if (!seconds.isValid() || !ok || !std::isfinite(s) || s < 0)
        return 0;
    return qint64(std::llround(s * 1000.0));
}
} // namespace

LocalAudioPlayer::LocalAudioPlayer(const QByteArray &audioOutput, QObject *parent)
    : QObject(parent), m_player(std::make_unique<MpvAudioPlayer>(audioOutput, QStringLiteral("[Local Audio] "), true))
{
    MpvEngine &engine = m_player->engine();
    connect(&engine, &MpvEngine::propertyChanged, this, &LocalAudioPlayer::onProperty);
    engine.observe(MpvNames::TimePos, kPositionIntervalMs);
    engine.observe(MpvNames::Duration);
    engine.observe(MpvNames::Pause);
    engine.observe(MpvNames::EofReached);
}

LocalAudioPlayer::~LocalAudioPlayer()
{
    // No report reaches anyone once the owner lets go; the engine stops the sound now.
    disconnect(&m_player->engine(), nullptr, this, nullptr);
    m_player.reset();
}

void LocalAudioPlayer::setFilePath(const QString &path, QObject *context, Done done)
{
    QPointer<LocalAudioPlayer> self(this);
    m_player->loadWithin(path, kOpenTimeoutMs, context, [self, done](bool ok, const QString &error, bool) {
        if (self && ok) {
            self->m_open = true;
            // The length, or the sound itself, may have come with the file, before it counted as open.
            if (self->m_durationMs > 0)
                emit self->durationChanged(self->m_durationMs);
            if (self->m_playing)
                emit self->playerStateChanged(true);
        }
        done(ok, error);
    });
}

void LocalAudioPlayer::play()
{
    // At the end of the file playing again starts from the beginning.
    if (m_atEnd)
        m_player->seekToStart();
    m_player->play();
}

void LocalAudioPlayer::pause() { m_player->stop(); }

void LocalAudioPlayer::seekMs(qint64 ms)
{
    m_player->engine().command(
        QVariantList{QString::fromLatin1(MpvNames::Seek), double(qMax<qint64>(0, ms)) / 1000.0, QStringLiteral("absolute")});
}

qint64 LocalAudioPlayer::positionMs() const { return toMs(m_player->engine().observedValue(MpvNames::TimePos)); }

void LocalAudioPlayer::onProperty(const QByteArray &name, const QVariant &value)
{
    if (name == MpvNames::TimePos) {
        if (m_open && value.isValid())
            emit positionChanged(toMs(value));
    } else if (name == MpvNames::Duration) {
        m_durationMs = toMs(value);
        if (m_open)
            emit durationChanged(m_durationMs);
    } else if (name == MpvNames::Pause) {
        m_paused = !value.isValid() || value.toBool();
        updatePlaying();
    } else if (name == MpvNames::EofReached) {
        m_atEnd = value.isValid() && value.toBool();
        updatePlaying();
    }
}

void LocalAudioPlayer::updatePlaying()
{
    const bool playing = !m_paused && !m_atEnd;
    // Only a change is a state event; the first one marks the player ready. The engine reports
    // its paused start once the file is open and before the play asked for right after it takes
    // effect: that is no change, so the first event is the playing one.
    if (playing == m_playing)
        return;
    m_playing = playing;
    if (m_open)
        emit playerStateChanged(m_playing);
}
