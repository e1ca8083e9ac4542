// The player area: the address the main player is given, the error panel's condition,
// the player's callbacks and the now/next cards of the live pane.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/live_guide_summary.h"
#include "apps/iptv_player/screens/playable_stream_url.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/utils/detached_task.h"

#include <cmath>

QString IptvPlayerScreenState::_getPlayableStreamUrl(const QString &streamUrl, const QString &type) const
{
    return PlayableStreamUrl::forPlayer(streamUrl, type);
}

namespace {
// An entry's address may reach the player: a network stream, or a video-site address
// (played by the embedded web player, never by the engine).
bool mayPlay(const QString &address)
{
    return IptvPlayerScreenState::isPlayableAddress(address) || IptvVideoPlayerState::isYoutubeUrl(address);
}
} // namespace

bool IptvPlayerScreenState::_showsPlaybackError() const
{
    if (_hasPlaybackError)
        return true;
    const auto &active = m_notifier->state().activeChannel;
    return active && !_currentPlayableUrl.isEmpty() && !mayPlay(_currentPlayableUrl);
}

QString IptvPlayerScreenState::_playerStreamUrl() const
{
    if (m_disposed || !m_notifier->state().activeChannel || _currentPlayableUrl.isEmpty())
        return QString();
    if (!mayPlay(_currentPlayableUrl))
        return QString();
    // The live pane and the phone strip show the error panel in place of the player, so
    // playback stops there; the fullscreen layout lays the panel over the player.
    if (_hasPlaybackError && layoutKind() != LayoutKind::Fullscreen)
        return QString();
    return _currentPlayableUrl;
}

qreal IptvPlayerScreenState::_layoutAspectRatio() const
{
    if (!_aspectRatio || !std::isfinite(*_aspectRatio) || *_aspectRatio <= 0)
        return 16.0 / 9.0;
    return *_aspectRatio;
}

QVariant IptvPlayerScreenState::_playerAspectRatio() const
{
    return _aspectRatio ? QVariant(*_aspectRatio) : QVariant();
}

void IptvPlayerScreenState::_onPlayerError()
{
    if (m_disposed)
        return;
    setState([&] { _hasPlaybackError = true; });
}

void IptvPlayerScreenState::_onPlayerTracksChanged(const QStringList &audioLabels, const QStringList &subtitleLabels)
{
    // A report that arrives after the screen has gone is dropped.
    if (m_disposed)
        return;
    setState([&] {
        _audioTracks = audioLabels;
        _subtitleTracks = subtitleLabels;
    });
}

void IptvPlayerScreenState::_onPlayerProgress(const QString &streamUrl, int seconds)
{
    // Progress is always handed on, even while the screen goes.
    runDetached(m_notifier->saveWatchProgress(streamUrl, seconds));
}

QVariantMap IptvPlayerScreenState::_liveGuide() const
{
    const auto &active = m_notifier->state().activeChannel;
    if (!active)
        return {};
    const QDateTime now = m_guideClock ? m_guideClock() : QDateTime::currentDateTime();
    return LiveGuideSummary::compute(m_notifier->getEpgForChannel(*active), active->name, now).toMap();
}
