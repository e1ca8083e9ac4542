// The player area: the address the main player is given, the error panel's condition,
// the player's callbacks and the now/next cards of the live pane.
#include "apps/iptv_player/screens/player/player_area_controller.h"

#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/live_guide_summary.h"
#include "apps/iptv_player/screens/playable_stream_url.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "core/utils/iptv_local_proxy.h"
#include "core/utils/detached_task.h"

#include <cmath>

PlayerAreaController::PlayerAreaController(PlayerScreenShell &shell, QObject *parent) : QObject(parent), m_shell(shell) {}

// Runs before publish() in a rebuild: it only updates fields and emits nothing itself. The error
// flag survives rebuilds while the active entry compares equal to the last one, so starting the
// same entry again does not clear it here; that takes assignPlaybackError() or
// setHasPlaybackError().
void PlayerAreaController::followActiveChannel(const IptvState &state)
{
    if (state.activeChannel != _lastActiveChannel) {
        _lastActiveChannel = state.activeChannel;
        _hasPlaybackError = false;
    }
    // Worked out on every call, not just on a change of entry; with no active entry it becomes
    // empty, which also empties the player's address.
    _currentPlayableUrl = state.activeChannel ? _getPlayableStreamUrl(state.activeChannel->streamUrl, state.activeChannel->type)
                                              : QString();
}

// Takes a snapshot, compares it with the previous one field by field and emits one signal per
// group of properties sharing a NOTIFY. liveGuideChanged is not among them, so a guide update has
// to be signalled separately.
void PlayerAreaController::publish()
{
    // The values are matched to the fields of Published by position. Several neighbours share a
    // type, so two swapped lines would still compile and fire the wrong signals.
    Published now{hasActiveChannel(),
                  activeStreamUrl(),
                  _currentPlayableUrl,
                  _playerStreamUrl(),
                  _hasPlaybackError,
                  _showsPlaybackError(),
                  _startPositionSeconds,
                  _audioTracks,
                  _subtitleTracks,
                  _selectedAudioTrack,
                  _selectedSubtitleTrack,
                  _aspectRatio};
    // The new snapshot is stored before the first signal, so a slot that leads back into publish()
    // compares with the current state and does not repeat the same signals.
    const Published before = std::exchange(m_published, now);
    if (now.hasActive != before.hasActive || now.activeUrl != before.activeUrl)
        emit activeChannelChanged();
    // The player's address can change while the playable one stays: an error outside the
    // fullscreen layout empties only the former.
    if (now.playableUrl != before.playableUrl || now.playerUrl != before.playerUrl)
        emit streamChanged();
    if (now.error != before.error || now.showsError != before.showsError)
        emit playbackErrorChanged();
    if (now.startPosition != before.startPosition)
        emit startPositionChanged();
    if (now.audio != before.audio || now.subtitles != before.subtitles || now.selectedAudio != before.selectedAudio
        || now.selectedSubtitle != before.selectedSubtitle)
        emit tracksChanged();
    if (now.aspect != before.aspect)
        emit aspectRatioChanged();
}

QString PlayerAreaController::_getPlayableStreamUrl(const QString &streamUrl, const QString &type) const
{
    return PlayableStreamUrl::forPlayer(streamUrl, type);
}

// True for a reported failure, or for an active entry whose address is not allowed to play. An
// empty address alone does not count as an error.
bool PlayerAreaController::_showsPlaybackError() const
{
    if (_hasPlaybackError)
        return true;
    const auto &active = m_shell.notifier()->state().activeChannel;
    return active && !_currentPlayableUrl.isEmpty() && !PlayableStreamUrl::mayPlay(_currentPlayableUrl);
}

QString PlayerAreaController::_playerStreamUrl() const
{
    if (m_shell.isDisposed() || !m_shell.notifier()->state().activeChannel || _currentPlayableUrl.isEmpty())
        return QString();
    // A refused address is withheld in every layout, unlike a playback error, which leaves the
    // address in place in fullscreen.
    if (!PlayableStreamUrl::mayPlay(_currentPlayableUrl))
        return QString();
    // The live pane and the phone strip show the error panel in place of the player, so
    // playback stops there; the fullscreen layout lays the panel over the player.
    if (_hasPlaybackError && !m_shell.isFullscreenLayout())
        return QString();
    return _currentPlayableUrl;
}

// Always gives a finite, positive number to lay out with. Unset and infinity (fill) both fall back
// to 16/9, about 1.78, while 4/3 passes through unchanged.
qreal PlayerAreaController::_layoutAspectRatio() const
{
    if (!_aspectRatio || !std::isfinite(*_aspectRatio) || *_aspectRatio <= 0)
        return 16.0 / 9.0;
    return *_aspectRatio;
}

QVariant PlayerAreaController::_playerAspectRatio() const
{
    return _aspectRatio ? QVariant(*_aspectRatio) : QVariant();
}

void PlayerAreaController::_onPlayerError()
{
    if (m_shell.isDisposed())
        return;
    // The flag must be set before the rebuild, which derives the panel and the player's address
    // from it.
    _hasPlaybackError = true;
    m_shell.rebuild();
}

void PlayerAreaController::_onPlayerTracksChanged(const QStringList &audioLabels, const QStringList &subtitleLabels)
{
    // A report that arrives after the screen has gone is dropped.
    if (m_shell.isDisposed())
        return;
    _audioTracks = audioLabels;
    _subtitleTracks = subtitleLabels;
    m_shell.rebuild();
}

// Uses the address the player reports, not the active entry's, so a late report is still stored
// for the stream it belongs to after a channel change.
void PlayerAreaController::_onPlayerProgress(const QString &streamUrl, int seconds)
{
    // Progress is always handed on, even while the screen goes.
    runDetached(m_shell.notifier()->saveWatchProgress(streamUrl, seconds));
}

// Computed at each read and never cached, so views see newer cards only when liveGuideChanged
// makes them read again.
QVariantMap PlayerAreaController::_liveGuide() const
{
    const auto &active = m_shell.notifier()->state().activeChannel;
    if (!active)
        return {};
    const QDateTime now = m_guideClock ? m_guideClock() : QDateTime::currentDateTime();
    return LiveGuideSummary::compute(m_shell.notifier()->getEpgForChannel(*active), active->name, now).toMap();
}

QString PlayerAreaController::progressKey() const
{
    return IptvLocalProxy::filePathOf(activeStreamUrl()).value_or(QString());
}

bool PlayerAreaController::hasActiveChannel() const
{
    return m_shell.notifier()->state().activeChannel.has_value();
}

QString PlayerAreaController::activeStreamUrl() const
{
    const auto &active = m_shell.notifier()->state().activeChannel;
    return active ? active->streamUrl : QString();
}

// The early return spares a rebuild when the property is written with the value it already has.
void PlayerAreaController::setHasPlaybackError(bool v)
{
    if (v == _hasPlaybackError)
        return;
    _hasPlaybackError = v;
    m_shell.rebuild();
}

void PlayerAreaController::setAspectRatio(std::optional<double> ratio)
{
    _aspectRatio = ratio;
    m_shell.rebuild();
}

// Resets the choices as well as the lists, so a label picked for the last entry is not carried
// over to the next. The aspect ratio is kept.
void PlayerAreaController::forgetTracks()
{
    _audioTracks.clear();
    _subtitleTracks.clear();
    _selectedAudioTrack.reset();
    _selectedSubtitleTrack.reset();
}
