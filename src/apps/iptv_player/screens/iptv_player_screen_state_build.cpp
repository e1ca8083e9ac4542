// What build derives on every change, in order, and how each part then tells its views
// only what changed.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/shown_channels_model.h"

void IptvPlayerScreenState::build()
{
    if (m_disposed)
        return;
    ++m_buildCount;
    const IptvState &state = m_notifier->state();
    // A new active channel clears the playback error; the playable URL follows it.
    m_playerArea->followActiveChannel(state);
    // Mode fallback, base items, categories, category in force, shown items, sidebar rows.
    m_liveList->derive(state);
    // The guide's rows and window while it is shown.
    m_guide->follow(m_liveList->channelIndex(), m_liveList->searchQuery(), state.epgVersion, m_viewWidth,
                    currentMode() == kModeEpg);
    // The videoclub's view, its open series (fixed up here, never in a view) and its models.
    VideoclubController::BuildInputs vod;
    vod.index = m_liveList->shownModel()->channelIndex();
    vod.shownRows = m_liveList->shownModel()->rows();
    vod.mode = currentMode();
    vod.selectedCategory = m_liveList->selectedCategory();
    vod.searchQuery = m_liveList->searchQuery();
    vod.isPhone = isPhone();
    vod.phoneLevel = _mobileVodLevel;
    m_videoclub->derive(state, vod);
    // One focusable episode row per episode of the shown season.
    m_videoclub->sizeEpisodeRows(currentMode() == kModeSeries);
    // Every list of the recordings workspace filters by the same search text.
    m_recordings->setFilter(m_liveList->searchQuery());
}

void IptvPlayerScreenState::publish()
{
    m_liveList->publish();
    m_playerArea->publish();
    m_videoclub->publish();
    m_recordings->publish();
    m_multiView->publish();
    m_playerTools->publish();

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
