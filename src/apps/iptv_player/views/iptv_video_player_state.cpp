/*
 * Runs one video view: opens its address in a media engine or as a YouTube embed, watches for
 * errors and stalls, retries with growing delays and saves the playback position. Setters only
 * write m_params; a queued applyParameterChanges() copies them to m_applied, from which playback
 * works. Engine errors and stalls both end in _triggerReconnection(), which drops the engine and
 * creates another after a delay. Nothing opens before mount().
 */
#include "apps/iptv_player/views/iptv_video_player_state.h"

#include "apps/iptv_player/views/video_surface_layout.h"
#include "apps/iptv_player/views/youtube_video_id.h"
#include "core/log.h"
#include "core/preferences.h"
#include "core/stream_kind.h"
#include "core/url_redaction.h"
#include "core/utils/pip_helper.h"
#include "core/utils/pwa_helper.h"
#include "media/mpv_playback_engine.h"

#include <QPointer>
#include <QtQml>
#include <cmath>

namespace {

// Built at first use and returned by reference, so setDefaultEngineFactory() can replace it in
// place.
IptvPlaybackEngineFactory &defaultFactory()
{
    static IptvPlaybackEngineFactory f = MpvPlaybackEngine::factory(MpvPlaybackEngine::Config{});
    return f;
}

// The display stays awake while a video plays.
void keepDisplayAwake()
{
    // With the render API the engine does not inhibit the screen saver itself.
    PwaHelper::requestWakeLock();
}

// Tells the platform side that this view's video stopped.
void reportVideoStopped()
{
    PipHelper::setVideoPlaying();
}
} // namespace

// Each view copies the factory when it is constructed, so this affects later views only. An empty
// factory brings back mpv.
void IptvVideoPlayerState::setDefaultEngineFactory(IptvPlaybackEngineFactory factory)
{
    defaultFactory() = factory ? std::move(factory) : MpvPlaybackEngine::factory(MpvPlaybackEngine::Config{});
}

IptvVideoPlayerState::IptvVideoPlayerState(QObject *parent)
    : QObject(parent), m_factory(defaultFactory()), m_clock(IptvPlayerClock::system())
{
    // Languages that arrive late take the same path as a track change from the engine, so the
    // labels are sent again.
    connect(&m_trackLanguages, &HlsTrackLanguageHints::languagesArrived, this, &IptvVideoPlayerState::onTracks);
}

IptvVideoPlayerState::~IptvVideoPlayerState()
{
    const bool wasMounted = _mounted;
    // Cleared first: _disposeYoutubePlayer() emits stateChanged only while mounted and so stays
    // silent during destruction. The earlier value is kept for the stop report below.
    _mounted = false;
    _progressTimer.reset();
    _stallTimer.reset();
    _reconnectTimer.reset();
    _steadyTimer.reset();
    _disposeYoutubePlayer();
    if (wasMounted)
        reportVideoStopped();
    disposePlayer();
}

// ---- parameters ----------------------------------------------------------

void IptvVideoPlayerState::setStreamUrl(const QString &v)
{
    // Writing the same value again causes neither a signal nor an apply pass; the other setters
    // follow the same pattern.
    if (m_params.streamUrl == v)
        return;
    m_params.streamUrl = v;
    emit parametersChanged();
    scheduleApply();
}

void IptvVideoPlayerState::setMuted(bool v)
{
    if (m_params.muted == v)
        return;
    m_params.muted = v;
    emit parametersChanged();
    scheduleApply();
}

void IptvVideoPlayerState::setStartPositionSeconds(int v)
{
    if (m_params.startPositionSeconds == v)
        return;
    m_params.startPositionSeconds = v;
    emit parametersChanged();
    scheduleApply();
}

void IptvVideoPlayerState::setProgressKey(const QString &v)
{
    if (m_params.progressKey == v)
        return;
    m_params.progressKey = v;
    emit parametersChanged();
    scheduleApply();
}

void IptvVideoPlayerState::setSelectedAudioTrack(const QString &v)
{
    if (m_params.selectedAudioTrack == v)
        return;
    m_params.selectedAudioTrack = v;
    emit parametersChanged();
    scheduleApply();
}

void IptvVideoPlayerState::setSelectedSubtitleTrack(const QString &v)
{
    if (m_params.selectedSubtitleTrack == v)
        return;
    m_params.selectedSubtitleTrack = v;
    emit parametersChanged();
    scheduleApply();
}

// Joins several setter calls of one event loop turn into one pass, so a new address, its start
// position and its progress key take effect together. Before mount() nothing is queued, because
// mount() copies all parameters itself.
void IptvVideoPlayerState::scheduleApply()
{
    if (!_mounted || m_applyScheduled)
        return;
    m_applyScheduled = true;
    QMetaObject::invokeMethod(this, &IptvVideoPlayerState::applyParameterChanges, Qt::QueuedConnection);
}

void IptvVideoPlayerState::applyParameterChanges()
{
    // Cleared before the work, so a setter called by a listener during this pass can queue another
    // one.
    m_applyScheduled = false;
    if (!_mounted)
        return;
    const Parameters old = m_applied;
    m_applied = m_params;
    // Covers the engine that is already running; one created later gets its volume in
    // _initDesktopPlayer().
    if (old.muted != m_applied.muted && _player)
        _player->setVolume(m_applied.muted ? 0 : 100);
    if (old.streamUrl != m_applied.streamUrl) {
        Log::console(QStringLiteral("[IPTV Player Stub] streamUrl changed from ") + UrlRedaction::redactUrl(old.streamUrl)
                     + QStringLiteral(" to ") + UrlRedaction::redactUrl(m_applied.streamUrl)
                     + QStringLiteral(". Re-initializing..."));
        // The timers go first: a pending reconnection would otherwise open a second engine beside
        // the one started below.
        _progressTimer.reset();
        _stallTimer.reset();
        _reconnectTimer.reset();
        _steadyTimer.reset();
        _disposeYoutubePlayer();
        disposePlayer();
        _isInitialized = false;
        _isReconnecting = false;
        // A new address begins with the full number of attempts.
        _reconnectAttempts = 0;
        emit stateChanged();
        startForCurrentUrl();
    }
    if (!_player)
        return;
    // An empty label means no choice was made, and the engine's current track stays.
    if (old.selectedAudioTrack != m_applied.selectedAudioTrack && !m_applied.selectedAudioTrack.isEmpty())
        selectTrackByLabel(true, m_applied.selectedAudioTrack);
    if (old.selectedSubtitleTrack != m_applied.selectedSubtitleTrack && !m_applied.selectedSubtitleTrack.isEmpty())
        selectTrackByLabel(false, m_applied.selectedSubtitleTrack);
}

// Needs a live _player. The labels are the ones tracksChanged sends out; the first track with an
// equal label wins, and without a match the selection stays as it is.
void IptvVideoPlayerState::selectTrackByLabel(bool audio, const QString &label)
{
    const QList<IptvEngineTrack> tracks = audio ? audioTracks() : subtitleTracks();
    for (const IptvEngineTrack &t : tracks) {
        if (trackLabel(t) != label)
            continue;
        if (audio)
            _player->selectAudioTrack(t.id);
        else
            _player->selectSubtitleTrack(t.id);
        return;
    }
}

// ---- start ---------------------------------------------------------------

void IptvVideoPlayerState::mount()
{
    if (_mounted)
        return;
    _mounted = true;
    // Taken over before the start below, which reads m_applied and not m_params.
    m_applied = m_params;
    // The preferences handle arrives a turn later; the saver waits for it.
    QPointer<IptvVideoPlayerState> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->_mounted) {
                self->_prefs = &Preferences::instance();
                emit self->stateChanged();
            }
        },
        Qt::QueuedConnection);
    emit stateChanged();
    startForCurrentUrl();
}

void IptvVideoPlayerState::startForCurrentUrl()
{
    // Comes before the check for an empty address, so a parked view also forgets the languages of
    // its last stream.
    m_trackLanguages.setStreamUrl(m_applied.streamUrl);
    // No address: the view stands idle (a persistent player parked by its screen); nothing to open, no error.
    if (m_applied.streamUrl.isEmpty())
        return;
    if (isYoutubeUrl(m_applied.streamUrl))
        _initYoutubePlayer();
    else
        _initDesktopPlayer();
}

bool IptvVideoPlayerState::isYoutubeUrl(const QString &url) { return YoutubeVideoId::isYoutubeAddress(url); }

// onBuffering() uses this to choose how long a stall may last.
bool IptvVideoPlayerState::isOnDemandStream(const QString &url)
{
    return StreamAddress::classify(url) == StreamKind::OnDemand;
}

// Takes the first of title, language and id that is not empty: a track with id "2", language "es"
// and no title is shown as "es".
QString IptvVideoPlayerState::trackLabel(const IptvEngineTrack &track)
{
    if (!track.title.isEmpty())
        return track.title;
    if (!track.language.isEmpty())
        return track.language;
    return track.id;
}

QStringList IptvVideoPlayerState::trackLabels(const QList<IptvEngineTrack> &tracks)
{
    QStringList labels;
    for (const IptvEngineTrack &t : tracks)
        labels << trackLabel(t);
    return labels;
}

// Null before the first start and while a reconnection waits, since no initialised engine exists
// then.
QObject *IptvVideoPlayerState::videoSource() const
{
    return _isInitialized && _player ? _player->videoSource() : nullptr;
}

// ---- engine path ---------------------------------------------------------

void IptvVideoPlayerState::_initDesktopPlayer()
{
    // Every way of failing ends as a text here: no engine, an error the engine reports, or an
    // exception. All of them share the one retry at the end.
    QString failure;
    try {
        _player = m_factory ? m_factory(m_applied.streamUrl) : nullptr;
        if (!_player)
            failure = QStringLiteral("no media engine");
        else
            failure = _player->initError();
        if (failure.isEmpty()) {
            IptvPlaybackEngine *p = _player.get();
            // Connected before open(), so events sent while the address is being opened are not
            // lost.
            connect(p, &IptvPlaybackEngine::errorOccurred, this, &IptvVideoPlayerState::onEngineError);
            connect(p, &IptvPlaybackEngine::bufferingChanged, this, &IptvVideoPlayerState::onBuffering);
            connect(p, &IptvPlaybackEngine::tracksChanged, this, &IptvVideoPlayerState::onTracks);
            connect(p, &IptvPlaybackEngine::subtitleTextChanged, this, [this](const QString &t) {
                m_subtitleText = t;
                emit subtitleTextChanged();
            });
            connect(p, &IptvPlaybackEngine::positionChanged, this, [this](double s) {
                m_position = s;
                emit positionChanged();
            });
            connect(p, &IptvPlaybackEngine::durationChanged, this, [this](double s) {
                m_duration = s;
                emit positionChanged();
            });
            if (_mounted) {
                // Set and announced before open(), so the view can already fetch videoSource() and
                // attach it.
                _isInitialized = true;
                emit stateChanged();
                // A negative start position counts as the beginning.
                p->open(m_applied.streamUrl, m_applied.startPositionSeconds > 0 ? m_applied.startPositionSeconds : 0);
                p->setVolume(m_applied.muted ? 0 : 100);
                _startProgressTimer();
                // Connected after open(), so a playing change sent from within open() does not end
                // the reconnecting state.
                connect(p, &IptvPlaybackEngine::playingChanged, this, &IptvVideoPlayerState::onPlaying);
            }
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (failure.isEmpty())
        return;
    Log::console(QStringLiteral("[IPTV Desktop Player Init Error] ") + UrlRedaction::redactText(failure)
                 + QStringLiteral(". Reconectando..."));
    // A failed start uses up an attempt just as an error during playback does.
    _triggerReconnection();
}

void IptvVideoPlayerState::onEngineError(const QString &message)
{
    // Engine messages can contain the stream address, so they are redacted before they reach the
    // log.
    Log::console(QStringLiteral("[IPTV Desktop Player Error] ") + UrlRedaction::redactText(message)
                 + QStringLiteral(". Reconectando..."));
    if (_mounted)
        _triggerReconnection();
}

void IptvVideoPlayerState::onBuffering(bool buffering)
{
    if (!_mounted)
        return;
    if (!buffering) {
        _stallTimer.reset();
        // A stall dropped the steady timer, so it begins again from zero once data flows and
        // playback is on.
        if (m_playing)
            startSteadyPlaybackTimer();
        return;
    }
    // Playback that stalls is not steady: the count resets only after 10 s without a stall.
    _steadyTimer.reset();
    // A repeated buffering report does not extend the limit; it runs from the first report of this
    // stall.
    if (_stallTimer)
        return;
    const bool onDemand = isOnDemandStream(m_applied.streamUrl);
    const int ms = onDemand ? kOnDemandStallMs : kLiveStallMs;
    _stallTimer = m_clock->start(ms, false, [this, ms] {
        _stallTimer.reset();
        // The engine is asked once more, so a stall that is already over does not cost a
        // reconnection.
        if (!_mounted || !_player || !_player->isBuffering())
            return;
        Log::console(QStringLiteral("[IPTV Desktop Player] Buffer colgado detectado (>") + QString::number(ms / 1000)
                     + QStringLiteral("s). Reconectando..."));
        _triggerReconnection();
    });
}

// Sends both label lists whichever kind changed. The calls may also start the language read, whose
// answer leads back here.
void IptvVideoPlayerState::onTracks()
{
    if (!_mounted || !_player)
        return;
    emit tracksChanged(trackLabels(audioTracks()), trackLabels(subtitleTracks()));
}

// Dereferences _player, so callers check it first; the same holds for subtitleTracks().
QList<IptvEngineTrack> IptvVideoPlayerState::audioTracks() { return m_trackLanguages.audioTracks(_player->audioTracks()); }

QList<IptvEngineTrack> IptvVideoPlayerState::subtitleTracks()
{
    return m_trackLanguages.subtitleTracks(_player->subtitleTracks());
}

void IptvVideoPlayerState::onPlaying(bool playing)
{
    // Kept up to date even when the view is not mounted; the steps further down need a mounted
    // view.
    if (m_playing != playing) {
        m_playing = playing;
        emit playingChanged();
    }
    if (!playing || !_mounted)
        return;
    // Only the reconnecting state ends here. The attempt count stays until the steady timer has
    // run out.
    _isReconnecting = false;
    emit stateChanged();
    keepDisplayAwake();
    startSteadyPlaybackTimer();
}

void IptvVideoPlayerState::startSteadyPlaybackTimer()
{
    // The attempts are forgiven only once playback has run 10 s without a stall; a stream
    // that stalls every few seconds would otherwise retry for ever.
    if (_reconnectAttempts == 0 || _steadyTimer)
        return;
    _steadyTimer = m_clock->start(kSteadyPlaybackMs, false, [this] {
        _steadyTimer.reset();
        // The stream can be stalled again at this moment; then the attempts are kept, and the next
        // end of buffering starts a new timer.
        if (!_mounted || !_player || _player->isBuffering())
            return;
        _reconnectAttempts = 0;
        emit stateChanged();
    });
}

// The single way into a retry. The wait grows by one step per attempt: the first waits
// kReconnectStepMs, the second twice that, the third three times. With the limit of 3 named in the
// log texts, a fourth trigger without steady playback in between gives up and emits error.
void IptvVideoPlayerState::_triggerReconnection()
{
    // The engine is about to be replaced or given up, so timers that judge its playback no longer
    // apply.
    _stallTimer.reset();
    _steadyTimer.reset();
    if (_reconnectAttempts >= kMaxReconnectAttempts) {
        Log::console(QStringLiteral("[IPTV Player Reconnection] Se ha alcanzado el número máximo de intentos (3). Fallback a onError."));
        if (_mounted) {
            _isReconnecting = false;
            emit stateChanged();
        }
        emit error();
        return;
    }
    if (_reconnectTimer)
        return; // a pending attempt absorbs further triggers
    const int n = _reconnectAttempts + 1;
    const int delayMs = n * kReconnectStepMs;
    Log::console(QStringLiteral("[IPTV Player Reconnection] Intentando reconectar ") + QString::number(n) + QStringLiteral("/3 en ")
                 + QString::number(delayMs / 1000.0, 'f', 1) + QStringLiteral("s..."));
    if (_mounted) {
        _isReconnecting = true;
        _reconnectAttempts = n;
    }
    // The old engine goes at once and not when the delay ends, so it sends no further errors while
    // the attempt is pending.
    disposePlayer();
    _isInitialized = false;
    emit stateChanged();
    _reconnectTimer = m_clock->start(delayMs, false, [this] {
        // Released before the new start: if that start fails it calls _triggerReconnection()
        // again, which would return early while a timer is still held.
        _reconnectTimer.reset();
        if (_mounted)
            _initDesktopPlayer();
    });
}

void IptvVideoPlayerState::disposePlayer()
{
    if (!_player)
        return;
    // Taken out of the member first, so listeners of the signals below already find no player.
    IptvPlaybackEngine *p = _player.release();
    // Cuts the old engine off before its delayed deletion; a late event from it would otherwise be
    // taken for one of its successor.
    disconnect(p, nullptr, this, nullptr);
    // The player may be the sender of the event being handled: delete it once that call returns.
    p->deleteLater();
    // The engine can no longer report that it stopped, so the playing state and the subtitle text
    // are reset here on its behalf.
    if (m_playing) {
        m_playing = false;
        emit playingChanged();
    }
    if (!m_subtitleText.isEmpty()) {
        m_subtitleText.clear();
        emit subtitleTextChanged();
    }
}

// ---- progress saver ------------------------------------------------------

void IptvVideoPlayerState::_startProgressTimer()
{
    _progressTimer.reset();
    // Periodic, and started anew with each engine.
    _progressTimer = m_clock->start(kProgressIntervalMs, true, [this] { progressTick(); });
}

void IptvVideoPlayerState::progressTick()
{
    // The timer goes on during a reconnection, when there is no engine. _prefs stays null until
    // the queued call from mount() has run.
    if (!_player || !_prefs)
        return;
    const std::optional<double> pos = _player->position();
    const std::optional<double> dur = _player->duration();
    // A stream without a known, finite length has no end to measure against, so nothing is saved
    // for it.
    if (!pos || !dur || !std::isfinite(*pos) || !std::isfinite(*dur))
        return;
    const qint64 d = qint64(*dur);
    if (d <= 0)
        return;
    // Applied together with the address, so a key never outlives the file it names.
    const QString url = m_applied.progressKey.isEmpty() ? m_applied.streamUrl : m_applied.progressKey;
    const QString key = kProgressKeyPrefix + url;
    const qint64 p = qint64(*pos);
    // Guards the signals below in case the view is destroyed during the write.
    QPointer<IptvVideoPlayerState> self(this);
    // The last 10 seconds count as watched. With a length of 3600, a position from 3590 on removes
    // the entry and reports 0, and 6 to 3589 is stored. From 0 to 5 nothing is written, so a
    // position stored earlier survives the first moments of playback.
    if (p >= d - 10) {
        if (!_prefs->remove(key)) {
            Log::console(QStringLiteral("[IPTV Player Progress] Error saving progress: could not write ") + _prefs->filePath());
            return;
        }
        if (self)
            emit progress(url, 0);
    } else if (p > 5) {
        if (!_prefs->setInt(key, p)) {
            Log::console(QStringLiteral("[IPTV Player Progress] Error saving progress: could not write ") + _prefs->filePath());
            return;
        }
        if (self)
            emit progress(url, int(p));
    }
}

// ---- YouTube path --------------------------------------------------------

void IptvVideoPlayerState::_initYoutubePlayer()
{
    const std::optional<QString> id = YoutubeVideoId::derive(m_applied.streamUrl);
    if (!id)
        return; // the loading indicator stays
    // No engine is created on this path; the view shows the page from youtubeEmbedUrl() instead.
    _youtubeController = *id;
    _isYoutubeReady = true;
    emit stateChanged();
}

void IptvVideoPlayerState::_disposeYoutubePlayer()
{
    // Remembers whether there was anything to drop, so a view without a YouTube video emits no
    // needless stateChanged.
    const bool had = _youtubeController.has_value() || _isYoutubeReady;
    _youtubeController.reset();
    _isYoutubeReady = false;
    if (had && _mounted)
        emit stateChanged();
}

QString IptvVideoPlayerState::youtubeEmbedUrl() const
{
    // Empty when no YouTube video is set.
    return _youtubeController ? YoutubeVideoId::embedUrl(*_youtubeController) : QString();
}

// ---- default controls ----------------------------------------------------

void IptvVideoPlayerState::togglePause()
{
    // Passing the current playing state as the paused flag flips it: a playing engine is paused, a
    // paused one goes on.
    if (_player)
        _player->setPaused(_player->isPlaying());
}

void IptvVideoPlayerState::seekTo(double seconds)
{
    if (_player)
        _player->seek(seconds);
}

QVariantMap IptvVideoPlayerState::surfaceLayout(double width, double height, const QVariant &aspectRatio) const
{
    // Returned as a map so that QML can read the values by name.
    return VideoSurfaceLayout::compute(QSizeF(width, height), aspectRatio).toMap();
}
