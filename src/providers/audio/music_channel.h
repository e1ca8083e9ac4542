#pragma once
// The background-music channel of the global audio: one looping player whose
// volume follows a multiplier (voices lower it to 0.4 while they speak), faded
// in 10 steps of 40 ms. The player is only made when something needs it.
#include "providers/audio/audio_settings.h"

#include <QObject>
#include <QTimer>
#include <memory>

class MpvAudioPlayer;

class MusicChannel : public QObject
{
    Q_OBJECT
public:
    explicit MusicChannel(AudioSettings settings, QObject *parent = nullptr);
    ~MusicChannel() override;

    // Muted: volume 0; else 1. Cancels a running fade.
    void setMuted(bool muted);
    void cancelFade();
    // When not muted, fades the volume to m (0 to 1).
    void setBgmVolumeMultiplier(double m);

    double volume() const { return m_volume; }
    bool isFading() const { return m_fade.isActive(); }
    MpvAudioPlayer &player();

private:
    void applyVolume(double volume);

    AudioSettings m_settings;
    std::unique_ptr<MpvAudioPlayer> m_player;
    bool m_muted = false;
    double m_volume = 1.0;
    QTimer m_fade;
    double m_fadeStart = 0;
    double m_fadeTarget = 0;
    int m_fadeStep = 0;
};
