/*
 * Warms up the click sound on one player that is made on first use. preCacheClickSound() looks the
 * asset up, loads it with a time limit and turns the three possible outcomes into an error text,
 * which is empty when there is nothing to report.
 */
#include "providers/audio/sound_splash_factory.h"

#include "providers/audio/mpv_audio_player.h"

#include <QCoreApplication>

namespace {
SoundSplashFactory *g_instance = nullptr;
}

SoundSplashFactory::SoundSplashFactory(AudioSettings settings, int loadTimeoutMs, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_loadTimeoutMs(loadTimeoutMs)
{
}

SoundSplashFactory::~SoundSplashFactory() = default;

SoundSplashFactory &SoundSplashFactory::instance()
{
    if (!g_instance) {
        // It has no parent, so the routine registered below is what deletes it.
        g_instance = new SoundSplashFactory(AudioSettings::fromEnvironment());
        // The click player's engine must go before the application object.
        qAddPostRoutine([] {
            delete g_instance;
            g_instance = nullptr;
        });
    }
    return *g_instance;
}

MpvAudioPlayer &SoundSplashFactory::ensureClickPlayer()
{
    if (!m_clickPlayer) {
        m_clickPlayer = std::make_unique<MpvAudioPlayer>(m_settings.audioOutput, QStringLiteral("[Global Audio] "));
        m_clickPlayer->setVolume(1.0);
    }
    return *m_clickPlayer;
}

void SoundSplashFactory::preCacheClickSound(QObject *context, std::function<void(const QString &error)> done)
{
    MpvAudioPlayer &player = ensureClickPlayer();
    const QString file = m_settings.locateAsset(QString::fromLatin1(kClickAsset));
    if (file.isEmpty()) {
        // This answer is given before the method returns, and the player already exists by then.
        done(QStringLiteral("missing asset ") + QString::fromLatin1(kClickAsset));
        return;
    }
    // A time-out is not an error: the warm-up only must not hold the app up.
    player.loadWithin(file, m_loadTimeoutMs, context, [done](bool ok, const QString &error, bool timedOut) {
        // Only a load that fails within the limit passes its error on.
        done(ok || timedOut ? QString() : error);
    });
}
