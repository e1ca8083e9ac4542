/*
 * Plays sound effects on a ring of players and holds the mute, pre-cache and voice flags that QML
 * binds to. The constructor builds the effect players, the music channel and then the voice
 * channel, which is given a pointer to the music; the start-up steps come last because they use
 * them. Changes to the flags go through setState. playSFX drops or redirects a sound by mute,
 * client kind and path before it takes a player, and each player slot remembers its last source so
 * that a repeat can rewind instead of loading again.
 */
#include "providers/audio/global_audio_notifier.h"

#include "core/log.h"
#include "core/preferences.h"
#include "core/qml_registry.h"
#include "l10n/app_localizations.h"
#include "providers/audio/mpv_audio_player.h"
#include "providers/audio/music_channel.h"
#include "providers/audio/sound_splash_factory.h"
#include "providers/audio/voice_channel.h"
#include "providers/locale_provider.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QWindow>

namespace {
const QString kTag = QStringLiteral("[Global Audio] ");
const QString kMutedKey = PreferenceKeys::globalAudioMuted;

GlobalAudioNotifier *g_instance = nullptr;

const bool registered = QmlRegistry::add([] {
    qmlRegisterSingletonType<GlobalAudioNotifier>("Viremo", 1, 0, "GlobalAudio", [](QQmlEngine *, QJSEngine *) -> QObject * {
        QObject *notifier = &GlobalAudioNotifier::instance();
        // A QML engine may otherwise take over an object its singleton callback returns and delete
        // it; this one is deleted by the post routine in instance().
        QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
        return notifier;
    });
});
} // namespace

GlobalAudioNotifier::GlobalAudioNotifier(Config config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    for (int i = 0; i < kEffectPlayers; ++i) {
        m_effects[i] = std::make_unique<MpvAudioPlayer>(m_config.audio.audioOutput, kTag);
        m_effects[i]->setVolume(1.0);
        connect(m_effects[i].get(), &MpvAudioPlayer::loadFinished, this, [this, i](bool ok, const QString &error) {
            if (ok)
                return;
            // Forgets the source, so the next use of this slot loads it again instead of rewinding
            // a file that never opened.
            m_effectLastLoaded[i].clear();
            Log::dev(kTag + QStringLiteral("Error playing SFX \"%1\": %2").arg(m_effectUrl[i], error));
        });
        connect(m_effects[i].get(), &MpvAudioPlayer::playbackFailed, this,
                [](const QString &error) { Log::dev(kTag + QStringLiteral("Error playing SFX: ") + error); });
    }
    m_music = std::make_unique<MusicChannel>(m_config.audio);
    VoiceChannel::Hooks hooks;
    // An empty optional keeps the current value, so only the voice flag changes here.
    hooks.setVoiceActive = [this](bool active) { setState(m_state.copyWith(std::nullopt, std::nullopt, active)); };
    // Asked at each call, so a later locale change is picked up.
    hooks.language = [] { return canonicalLanguageCode(LocaleProvider::instance().locale()); };
    m_voice = std::make_unique<VoiceChannel>(m_config.audio, m_music.get(), std::move(hooks));
    // The three start-up steps, in this order. Reading the preference is
    // immediate, so the mute state is known before any effect can play.
    _applyAudioContext();
    _loadSettings();
    _preCacheSounds();
}

GlobalAudioNotifier::~GlobalAudioNotifier()
{
    // The voice channel talks to the music channel and to this state: it goes first.
    m_voice.reset();
    m_music.reset();
}

GlobalAudioNotifier &GlobalAudioNotifier::instance()
{
    if (!g_instance) {
        g_instance = new GlobalAudioNotifier();
        // The players' engines must go before the application object.
        qAddPostRoutine([] {
            delete g_instance;
            g_instance = nullptr;
        });
    }
    return *g_instance;
}

GlobalAudioNotifier &globalAudioProvider() { return GlobalAudioNotifier::instance(); }

void GlobalAudioNotifier::setState(const GlobalAudioState &state)
{
    // An equal state emits nothing, which spares the bindings a needless update.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

void GlobalAudioNotifier::_applyAudioContext()
{
    // The desktop sound servers mix every application's audio and route it to
    // the current output device already; the players only name themselves
    // (audio-client-name). A player that could not start is the one failure here.
    for (const auto &player : m_effects)
        if (!player->isValid()) {
            // One line is enough for the log; playSFX checks its own player again before each
            // effect.
            Log::dev(kTag + QStringLiteral("Error setting global AudioContext: ") + player->errorString());
            return;
        }
}

void GlobalAudioNotifier::_loadSettings()
{
    const QJsonValue raw = Preferences::instance().rawValue(kMutedKey);
    // A missing or null preference goes on and counts as not muted. A value of another type leaves
    // the state and the volumes as they are.
    if (!raw.isUndefined() && !raw.isNull() && !raw.isBool()) {
        Log::dev(kTag + QStringLiteral("Error loading persisted settings: \"global_audio_muted\" is not a boolean"));
        return;
    }
    setState(m_state.copyWith(raw.toBool(false)));
    m_music->cancelFade();
    applyVolumes();
}

void GlobalAudioNotifier::applyVolumes()
{
    // This is a base level for the effect players; playSFX sets the level of the particular sound
    // before it plays. The music and voice channels must exist before this runs.
    const double volume = m_state.isMuted ? 0.0 : 1.0;
    for (const auto &player : m_effects)
        player->setVolume(volume);
    m_music->setMuted(m_state.isMuted);
    m_voice->setMuted(m_state.isMuted);
}

void GlobalAudioNotifier::setBgmVolumeMultiplier(double multiplier)
{
    m_music->setBgmVolumeMultiplier(multiplier);
}

void GlobalAudioNotifier::_preCacheSounds()
{
    Log::dev(kTag + QStringLiteral("Starting pre-caching of key audio assets..."));
    SoundSplashFactory &factory = m_config.splashFactory ? *m_config.splashFactory : SoundSplashFactory::instance();
    factory.preCacheClickSound(this, [this](const QString &error) {
        if (error.isEmpty())
            Log::dev(kTag + QStringLiteral("Pre-caching completed successfully."));
        else
            Log::dev(kTag + QStringLiteral("Failed to pre-cache click sound: ") + error);
        // A failed warm-up sets the flag as well, so whoever waits for isPrecached is not held up
        // by a missing click sound.
        setState(m_state.copyWith(std::nullopt, true));
    });
}

double GlobalAudioNotifier::normalizedVolume(const QString &path)
{
    if (path.isEmpty())
        return 1.0;
    const QString lower = path.toLower();
    // The order matters: "voices/loop.mp3" matches here first and gets 0.6, not the 1.0 of a
    // voice.
    if (lower.contains(QLatin1String("loop")))
        return 0.6;
    if (lower.contains(QLatin1String("voices/")) || lower.contains(QLatin1String("final")))
        return 1.0;
    return 0.6;
}

bool GlobalAudioNotifier::defaultIsTvClient(const QString &signedInUserId)
{
    if (signedInUserId == QLatin1String("9999"))
        return true;
    // Without a GUI application there are no windows to measure.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // QWindow sizes are logical pixels already.
    QWindow *main = QGuiApplication::focusWindow();
    // No window has the focus, for example while the app is in the background: the first visible
    // top-level window stands in.
    if (!main) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *w : windows)
            if (w->isVisible()) {
                main = w;
                break;
            }
    }
    // The limit is exclusive: 600 gives false and 601 gives true. No window at all also gives
    // false.
    return main && main->width() > 600;
}

bool GlobalAudioNotifier::_isTvClient() const
{
    // The default rule is called without a user id here, so only the window width decides.
    return m_config.isTvClient ? m_config.isTvClient() : defaultIsTvClient();
}

void GlobalAudioNotifier::playSFX(const QString &path)
{
    QString url = path;
    // Done first, so the checks and the slot's remembered source see the final name:
    // "audio/common/ui/click1.m4a" becomes "audio/common/ui/click1.mp3".
    url.replace(QLatin1String(".m4a"), QLatin1String(".mp3"));
    // A muted effect is dropped, not postponed, and does not move the ring on.
    if (m_state.isMuted)
        return;
    if (url.contains(QLatin1String("logo")) && !_isTvClient()) {
        Log::dev(kTag + QStringLiteral("Blocking splash logo sound on mobile client"));
        return;
    }
    // Voices go to their queue and take no effect player.
    if (url.contains(QLatin1String("voices/"))) {
        m_voice->enqueue(url);
        return;
    }

    const double volume = normalizedVolume(url);
    // "audio/common/ui/click1.mp3" becomes "assets/audio/common/ui/click1.mp3"; a path that
    // already has the prefix stays. Remote addresses use url instead.
    const QString asset = url.startsWith(QLatin1String("assets/")) ? url : QStringLiteral("assets/") + url;
    const bool remote = url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
    const int index = m_effectIndex;
    // Moves on before the checks below, so a player that could not start costs one effect and does
    // not block the ring. After slot 3 comes 0, so a fifth overlapping effect cuts off the first.
    m_effectIndex = (m_effectIndex + 1) % kEffectPlayers;
    MpvAudioPlayer &player = *m_effects[index];
    if (!player.isValid()) {
        Log::dev(kTag + QStringLiteral("Error playing SFX \"%1\": %2").arg(url, player.errorString()));
        return;
    }

    player.stop();
    player.setVolume(volume);
    const QString source = remote ? url : asset;
    // Compared per slot: a click repeated on its own is loaded once in each of the four slots, and
    // from the fifth time on it is only rewound.
    if (source != m_effectLastLoaded[index]) {
        const QString file = remote ? url : m_config.audio.locateAsset(asset);
        if (file.isEmpty()) {
            Log::dev(kTag + QStringLiteral("Error playing SFX \"%1\": missing asset %2").arg(url, asset));
            return;
        }
        // Both entries must be set before load(), which can report a failure before it returns.
        // The handler then clears the source and logs the address; setting them afterwards would
        // mark a failed source as loaded.
        m_effectLastLoaded[index] = source;
        m_effectUrl[index] = url;
        player.load(file); // a fresh load starts at the beginning
    } else {
        player.seekToStart();
    }
    // A load may still be running; pause belongs to the player, not the file, so the sound starts
    // once the file is open.
    player.play();
}
