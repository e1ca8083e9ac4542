#pragma once
// The app's sound effects: four round-robin effect players on audio-only
// libmpv handles, the persisted mute preference and the click warm-up that the
// splash screen waits for. A voice queue and a music channel exist as well;
// nothing in the app uses them today.
//
// Log lines go to the developer log with the "[Global Audio] " tag.
#include "providers/audio/audio_settings.h"
#include "providers/audio/global_audio_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <QtQml/qqml.h>

class MpvAudioPlayer;
class MusicChannel;
class SoundSplashFactory;
class VoiceChannel;

struct GlobalAudioConfig
{
    AudioSettings audio = AudioSettings::fromEnvironment();
    // The factory whose click player is warmed up; null for the process-wide one.
    SoundSplashFactory *splashFactory = nullptr;
    // Whether this is a TV client (big screen); null for the standard rule.
    std::function<bool()> isTvClient;
};

class QJSEngine;
class QQmlEngine;

class GlobalAudioNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY stateChanged)
    Q_PROPERTY(bool isPrecached READ isPrecached NOTIFY stateChanged)
    Q_PROPERTY(bool isVoiceActive READ isVoiceActive NOTIFY stateChanged)

public:
    static constexpr int kEffectPlayers = 4;
    static constexpr const char *kClickSound = "audio/common/ui/click1.m4a";

    using Config = GlobalAudioConfig;

    explicit GlobalAudioNotifier(Config config = Config(), QObject *parent = nullptr);
    ~GlobalAudioNotifier() override;

    // The process-wide notifier, created on first read.
    static GlobalAudioNotifier &instance();

    const GlobalAudioState &state() const { return m_state; }
    bool isMuted() const { return m_state.isMuted; }
    bool isPrecached() const { return m_state.isPrecached; }
    bool isVoiceActive() const { return m_state.isVoiceActive; }

    // Plays a sound effect ("audio/common/ui/click1.m4a"): its ".mp3" twin under
    // "assets/", on the next of the four effect players. Failures are logged.
    Q_INVOKABLE void playSFX(const QString &path);

    // 1 for an empty path; 0.6 for loops; 1 for voices and finales; else 0.6.
    static double normalizedVolume(const QString &path);
    // A signed-in user with id 9999 or a main view wider than 600 logical pixels.
    static bool defaultIsTvClient(const QString &signedInUserId = QString());

    // Lowers or restores the background music (fades when not muted).
    Q_INVOKABLE void setBgmVolumeMultiplier(double multiplier);

    MusicChannel &music() const { return *m_music; }
    VoiceChannel &voice() const { return *m_voice; }
    // The effect players and the one the next effect goes to (diagnostics and tests).
    MpvAudioPlayer *effectPlayer(int index) const { return m_effects.at(index).get(); }
    int nextEffectIndex() const { return m_effectIndex; }

signals:
    void stateChanged();

private:
    void setState(const GlobalAudioState &state);
    void _applyAudioContext();
    void _loadSettings();
    void _preCacheSounds();
    void applyVolumes();
    bool _isTvClient() const;

    Config m_config;
    GlobalAudioState m_state;
    std::array<std::unique_ptr<MpvAudioPlayer>, kEffectPlayers> m_effects;
    std::array<QString, kEffectPlayers> m_effectLastLoaded;
    std::array<QString, kEffectPlayers> m_effectUrl;
    int m_effectIndex = 0;
    std::unique_ptr<MusicChannel> m_music;
    std::unique_ptr<VoiceChannel> m_voice;
};

// QML reaches the one app-wide instance as the singleton GlobalAudio (module Viremo).
struct GlobalAudioNotifierQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(GlobalAudioNotifier)
    QML_NAMED_ELEMENT(GlobalAudio)
    QML_SINGLETON
public:
    static GlobalAudioNotifier *create(QQmlEngine *, QJSEngine *);
};

// The provider the splash screen and the first-interaction wrapper read.
GlobalAudioNotifier &globalAudioProvider();
