#pragma once
// The theme's touch-feedback factory. It owns one click player, created on first
// use; touch feedback stays silent, the player only warms the click sound up.
#include "providers/audio/audio_settings.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class MpvAudioPlayer;

class SoundSplashFactory : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kClickAsset = "assets/audio/common/ui/click1.m4a";

    explicit SoundSplashFactory(AudioSettings settings, int loadTimeoutMs = 1000, QObject *parent = nullptr);
    ~SoundSplashFactory() override;

    // The process-wide factory (released when the application object goes).
    static SoundSplashFactory &instance();

    // Loads the click into the click player; done runs once, on the load or
    // after the time-out (which is not an error), with an error text when the
    // asset is missing or cannot be opened. Nothing runs when context is gone.
    void preCacheClickSound(QObject *context, std::function<void(const QString &error)> done);

    MpvAudioPlayer *clickPlayer() const { return m_clickPlayer.get(); }

private:
    MpvAudioPlayer &ensureClickPlayer();

    AudioSettings m_settings;
    int m_loadTimeoutMs;
    std::unique_ptr<MpvAudioPlayer> m_clickPlayer;
};
