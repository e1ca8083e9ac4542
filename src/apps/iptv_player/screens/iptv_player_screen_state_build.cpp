// What build derives on every change, in order, and how each part then tells its views
// only what changed.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"

void IptvPlayerScreenState::build()
{
    if (m_disposed)
        return;
    const IptvState &state = m_notifier->state();
    // One focusable episode row per episode of the shown season.
    m_videoclub->sizeEpisodeRows(currentMode() == kModeSeries);
    // A new active channel clears the playback error; the playable URL follows it.
    m_playerArea->followActiveChannel(state);
    // Mode fallback, base items, categories, category in force, shown items, sidebar rows.
    m_liveList->derive(state);
}

void IptvPlayerScreenState::publish()
{
    m_liveList->publish();
    m_playerArea->publish();
    m_videoclub->publish();
    m_multiView->publish();

    const Published now{int(layoutKind()),  int(workspaceKind()), isListMode(),        isSidebarInDrawer(),
                        showsCategorySidebar(), _isNativeFullscreen, _isInPip,         _mobileVodLevel,
                        _isActiveChannelFavorite(), isLoadingDialogVisible()};
    const Published before = std::exchange(m_published, now);
    if (now.layoutKind != before.layoutKind)
        emit layoutKindChanged();
    if (now.workspaceKind != before.workspaceKind || now.listMode != before.listMode || now.drawer != before.drawer
        || now.sidebar != before.sidebar)
        emit workspaceChanged();
    if (now.fullscreen != before.fullscreen)
        emit fullscreenChanged();
    if (now.pip != before.pip)
        emit pipChanged();
    if (now.mobileVodLevel != before.mobileVodLevel)
        emit mobileVodLevelChanged();
    if (now.favorite != before.favorite)
        emit activeChannelFavoriteChanged();
    if (now.loading != before.loading)
        emit loadingDialogChanged();
}
