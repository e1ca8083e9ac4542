/*
 * Plays queued voices one at a time and lowers the music meanwhile. enqueue() starts a run unless
 * one is going; playNext() takes a voice, which passes through attemptVoice() and
 * _loadVoiceOrUrl() to tryLoadChain(), where its possible sources are tried in turn. The outcome
 * travels back through the done callbacks to playNext(), which takes the next voice or ends the
 * run. m_running spans the whole run, so two voices never share the one player.
 */
#include "providers/audio/voice_channel.h"

#include "core/app_config.h"
#include "core/log.h"
#include "providers/audio/global_audio_notifier.h"
#include "providers/audio/mpv_audio_player.h"
#include "providers/audio/music_channel.h"

#include <QRegularExpression>

namespace {
const QString kConsoleTag = QStringLiteral(">>> [Global Audio] ");
const QStringList kLanguages{QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("fr"),
                             QStringLiteral("de"), QStringLiteral("it"), QStringLiteral("pt")};

bool hasLanguagePrefix(const QString &name)
{
    // Something must follow the underscore: "es_a" has a prefix, while "es_" alone has none.
    return name.size() > 3 && name.at(2) == QLatin1Char('_') && kLanguages.contains(name.left(2));
}

// "assets/audio/voices/es_hi.mp3" -> "assets/audio/voices/hi.mp3"
QString withoutLanguagePrefix(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so slash + 1 is 0 and the whole path counts as the
    // name.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    return hasLanguagePrefix(name) ? path.left(slash + 1) + name.mid(3) : path;
}
} // namespace

VoiceChannel::VoiceChannel(AudioSettings settings, MusicChannel *music, Hooks hooks, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_music(music), m_hooks(std::move(hooks))
{
    m_voiceFlagTimer.setSingleShot(true);
    m_voiceFlagTimer.setInterval(2000);
    connect(&m_voiceFlagTimer, &QTimer::timeout, this, [this] { m_hooks.setVoiceActive(false); });
}

VoiceChannel::~VoiceChannel() = default;

QString VoiceChannel::resolveVoicePath(const QString &path, const QString &language)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    // Exactly three segments means a file directly in the bingo folder; there the language becomes
    // a folder, not a name prefix.
    if (path.startsWith(QLatin1String("voices/bingo/")) && segments.size() == 3)
        return QStringLiteral("voices/bingo/") + language + QLatin1Char('/') + segments.last();
    const QString name = segments.last();
    if (hasLanguagePrefix(name))
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + language + QLatin1Char('_') + name;
}

QString VoiceChannel::portalVoiceUrl(const QString &voicePath)
{
    QString rest = voicePath;
    if (rest.startsWith(QLatin1String("voices/")))
        rest = rest.mid(7);
    return AppConfig::portalBaseUrl() + QStringLiteral("/api/voices/") + rest;
}

MpvAudioPlayer &VoiceChannel::player()
{
    if (!m_player) {
        // keepOpen is false because the queue moves on when completed() arrives, and a player that
        // keeps its source open does not report it.
        m_player = std::make_unique<MpvAudioPlayer>(m_settings.audioOutput, QStringLiteral("[Global Audio] "), false);
        m_player->setVolume(m_muted ? 0.0 : 1.0);
    }
    return *m_player;
}

void VoiceChannel::recreatePlayer()
{
    // The old player must go first, since player() only makes one when there is none.
    m_player.reset();
    player();
}

void VoiceChannel::setMuted(bool muted)
{
    m_muted = muted;
    if (m_player)
        m_player->setVolume(muted ? 0.0 : 1.0);
}

void VoiceChannel::enqueue(const QString &path)
{
    // The language is fixed here, so a later change of locale does not touch voices already
    // waiting.
    m_queue.append({resolveVoicePath(path, m_hooks.language()), ++m_counter});
    _processVoiceQueue();
}

void VoiceChannel::_processVoiceQueue()
{
    // A run in progress finds the new entry by itself when playNext() looks at the queue again.
    if (m_running)
        return;
    m_running = true;
    if (!m_muted && !m_queue.isEmpty())
        m_hooks.setVoiceActive(true);
    playNext();
}

void VoiceChannel::playNext()
{
    // Muting does not cut the current voice off, but ends the run before the next one. Voices
    // still queued stay there until an enqueue() after unmuting starts a new run.
    if (m_queue.isEmpty() || m_muted) {
        finishRun();
        return;
    }
    // The voice leaves the queue before it plays, so an empty queue in the callbacks means that
    // nothing else is waiting.
    const QueuedVoice voice = m_queue.takeFirst();
    m_hooks.setVoiceActive(true);
    _playVoiceDirectly(voice.path, [this](const QString &error) {
        // Only a failure during playback arrives here with a text; a voice that could not be
        // loaded reports an empty one and the run continues.
        if (!error.isEmpty()) {
            Log::dev(QStringLiteral("[Global Audio] Error in _processVoiceQueue: ") + error);
            finishRun();
            return;
        }
        playNext();
    });
}

void VoiceChannel::finishRun()
{
    m_running = false;
    // Starting a timer that is already running begins its 2 s afresh.
    m_voiceFlagTimer.start();
}

void VoiceChannel::_playVoiceDirectly(const QString &path, Done done)
{
    m_music->setBgmVolumeMultiplier(0.4);
    Log::console(kConsoleTag + QStringLiteral("Playing voice ") + path);
    attemptVoice(path, true, [this, done](const QString &error) {
        // Between two queued voices the music stays low instead of rising and falling again.
        if (m_queue.isEmpty())
            m_music->setBgmVolumeMultiplier(1.0);
        done(error);
    });
}

void VoiceChannel::attemptVoice(const QString &path, bool mayRetry, Done done)
{
    _loadVoiceOrUrl(path, [this, path, mayRetry, done](bool loaded, const QString &error, bool timedOut) {
        if (!loaded) {
            // These errors get one more try after 100 ms, through the whole list of sources; the
            // second call passes false, so it cannot repeat again.
            if (mayRetry && (error.contains(QLatin1String("-11849")) || error.contains(QLatin1String("Operation Stopped")))) {
                QTimer::singleShot(100, this, [this, path, done] { attemptVoice(path, false, done); });
                return;
            }
            // After a time-out the load was never answered, so the player is replaced and the next
            // voice starts on a fresh one.
            if (timedOut)
                recreatePlayer();
            // A voice that cannot be had is skipped; the queue goes on.
            Log::console(kConsoleTag + QStringLiteral("Voice not available ") + path + QStringLiteral(": ") + error);
            done(QString());
            return;
        }
        // Play it to its end.
        MpvAudioPlayer &p = player();
        // Both connections hang on this helper object, so they vanish together once either signal
        // has come. Without it they would pile up on the reused player, and the end of a later
        // voice would call this voice's done again.
        auto *watcher = new QObject(this);
        connect(&p, &MpvAudioPlayer::completed, watcher, [watcher, done] {
            watcher->deleteLater();
            done(QString());
        });
        connect(&p, &MpvAudioPlayer::playbackFailed, watcher, [watcher, done](const QString &err) {
            watcher->deleteLater();
            done(err);
        });
        // Play comes after the connections, so that even a very short voice cannot end unnoticed.
        p.play();
    });
}

void VoiceChannel::_loadVoiceOrUrl(const QString &path, std::function<void(bool, const QString &, bool)> done)
{
    MpvAudioPlayer &p = player();
    // The previous source is silenced before the volume changes, and the new level is in place
    // before anything is loaded.
    p.stop();
    p.setVolume(m_muted ? 0.0 : GlobalAudioNotifier::normalizedVolume(path));
    if (path.startsWith(QLatin1String("voices/")) || path.startsWith(QLatin1String("http://"))
        || path.startsWith(QLatin1String("https://"))) {
        const QString url = path.startsWith(QLatin1String("voices/")) ? portalVoiceUrl(path) : path;
        tryLoadChain({url}, {m_timeouts.url}, QString(), false, std::move(done));
        return;
    }
    const QString asset = path.startsWith(QLatin1String("assets/")) ? path : QStringLiteral("assets/") + path;
    // Drops the 7 characters of "assets/": "assets/audio/voices/es_hi.mp3" becomes
    // "audio/voices/es_hi.mp3", which is then asked of the portal.
    const QString relative = asset.mid(7);
    const QString portal = AppConfig::portalBaseUrl() + QLatin1Char('/') + relative;
    QString apiPortal = portal;
    apiPortal.replace(QLatin1String("/voices/"), QLatin1String("/api/voices/"));
    const QString file = m_settings.locateAsset(asset);
    // The two lists belong together position by position and must stay equally long. The shipped
    // file gets a second try at the end, after the portal. With the default limits a voice whose
    // every step times out takes 6 + 4 + 15 + 15 + 6 = 46 s.
    tryLoadChain({file, m_settings.locateAsset(withoutLanguagePrefix(asset)), portal, apiPortal, file},
                 {m_timeouts.asset, m_timeouts.assetWithoutLanguage, m_timeouts.portal, m_timeouts.portal, m_timeouts.asset},
                 QStringLiteral("missing asset ") + asset, false, std::move(done));
}

void VoiceChannel::tryLoadChain(QStringList sources, QList<int> timeouts, QString lastError, bool lastTimedOut,
                                std::function<void(bool, const QString &, bool)> done)
{
    while (!sources.isEmpty() && sources.first().isEmpty()) { // a shipped file that is not there
        // Both lists lose their head together, or later sources would get the wrong limit.
        sources.removeFirst();
        timeouts.removeFirst();
    }
    if (sources.isEmpty()) {
        // If every source was empty, this still carries the caller's first error text; otherwise
        // it is the outcome of the last source tried.
        done(false, lastError, lastTimedOut);
        return;
    }
    const QString source = sources.takeFirst();
    const int timeout = timeouts.takeFirst();
    player().loadWithin(source, timeout, this,
                        [this, sources, timeouts, done](bool ok, const QString &error, bool timedOut) {
                            if (ok) {
                                done(true, QString(), false);
                                return;
                            }
                            // The lists captured here no longer hold the source just tried, so
                            // each round is shorter and the chain ends.
                            tryLoadChain(sources, timeouts, error, timedOut, done);
                        });
}
