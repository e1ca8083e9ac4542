/*
 * Keeps the background music's volume, whether or not its player exists yet. Volume changes go
 * through applyVolume(), which records the value, and player() hands that value to the player it
 * makes later. Muting or setting a new multiplier first stops the running fade.
 */
#include "providers/audio/music_channel.h"

#include "providers/audio/mpv_audio_player.h"

namespace {
constexpr int kFadeSteps = 10;
constexpr int kFadeStepMs = 40;
} // namespace

MusicChannel::MusicChannel(AudioSettings settings, QObject *parent) : QObject(parent), m_settings(std::move(settings))
{
    m_fade.setInterval(kFadeStepMs);
    connect(&m_fade, &QTimer::timeout, this, [this] {
        ++m_fadeStep;
        if (m_fadeStep < kFadeSteps) {
            // From 1.0 to 0.4 a step is -0.06, so step 5 gives 0.7.
            applyVolume(qBound(0.0, m_fadeStart + (m_fadeTarget - m_fadeStart) / kFadeSteps * m_fadeStep, 1.0));
            return;
        }
        m_fade.stop();
        // The tenth tick sets the target itself, so no rounding error stays behind.
        applyVolume(m_fadeTarget);
    });
}

MusicChannel::~MusicChannel() = default;

MpvAudioPlayer &MusicChannel::player()
{
    if (!m_player) {
        m_player = std::make_unique<MpvAudioPlayer>(m_settings.audioOutput, QStringLiteral("[Global Audio] "));
        m_player->setLooping(true);
        m_player->setVolume(m_volume);
    }
    return *m_player;
}

void MusicChannel::applyVolume(double volume)
{
    m_volume = volume;
    if (m_player)
        m_player->setVolume(volume);
}

void MusicChannel::cancelFade() { m_fade.stop(); }

void MusicChannel::setMuted(bool muted)
{
    m_muted = muted;
    cancelFade();
    applyVolume(muted ? 0.0 : 1.0);
}

void MusicChannel::setBgmVolumeMultiplier(double m)
{
    cancelFade();
    if (m_muted)
        return;
    const double target = qBound(0.0, m, 1.0);
    // The 1.0 is added because qFuzzyCompare is useless when one value is 0.
    if (qFuzzyCompare(1.0 + m_volume, 1.0 + target))
        return;
    m_fadeStart = m_volume;
    m_fadeTarget = target;
    m_fadeStep = 0;
    m_fade.start();
}
