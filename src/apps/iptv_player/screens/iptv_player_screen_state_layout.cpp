// Layout classes from the logical view size, and which layout and workspace build shows.
#include "apps/iptv_player/screens/iptv_player_screen_state.h"

#include <algorithm>

bool IptvPlayerScreenState::isPhoneSize(qreal width, qreal height)
{
    return std::min(width, height) < 600 && width < 900;
}

bool IptvPlayerScreenState::isSidebarInDrawerAt(qreal width, bool listMode)
{
    return width < 1100 && !listMode;
}

bool IptvPlayerScreenState::isSidebarFullWidthAt(qreal width)
{
    return width < 768;
}

bool IptvPlayerScreenState::isWideAt(qreal width)
{
    return width >= 1200;
}

qreal IptvPlayerScreenState::categorySidebarWidthAt(qreal width, qreal height)
{
    const qreal shorter = std::min(width, height);
    if (shorter >= 600 && shorter < 900)
        return 210;
    return width >= 1200 ? 300 : 220;
}

qreal IptvPlayerScreenState::channelListWidthAt(qreal width, qreal height)
{
    const qreal shorter = std::min(width, height);
    if (shorter >= 600 && shorter < 900)
        return 250;
    return width >= 1200 ? 330 : 260;
}

bool IptvPlayerScreenState::isListModeName(const QString &mode)
{
    return mode == kModeFavorites || mode == kModeRecents || mode == kModeRecordings || mode == kModeEpg;
}

IptvPlayerScreenState::LayoutKind IptvPlayerScreenState::layoutKind() const
{
    // Fullscreen (with an active channel) over picture-in-picture over multi-view over the rest.
    if ((_isNativeFullscreen || (isPhone() && isLandscape() && !_landscapeFullscreenDismissed))
        && m_playerArea->hasActiveChannel())
        return LayoutKind::Fullscreen;
    if (_isInPip)
        return LayoutKind::Pip;
    if (m_multiView->isMultiView())
        return LayoutKind::MultiView;
    return isPhone() ? LayoutKind::Phone : LayoutKind::Desktop;
}

IptvPlayerScreenState::WorkspaceKind IptvPlayerScreenState::workspaceKind() const
{
    const QString mode = currentMode();
    if (mode == kModeEpg)
        return WorkspaceKind::EpgGrid;
    if (mode == kModeMovies || mode == kModeSeries || mode == kModeRecordings)
        return WorkspaceKind::Videoclub;
    return WorkspaceKind::ChannelList;
}

void IptvPlayerScreenState::setViewWidth(qreal w)
{
    setViewSize(w, m_viewHeight);
}

void IptvPlayerScreenState::setViewHeight(qreal h)
{
    setViewSize(m_viewWidth, h);
}

void IptvPlayerScreenState::setViewSize(qreal w, qreal h)
{
    if (w == m_viewWidth && h == m_viewHeight)
        return;
    m_viewWidth = w;
    m_viewHeight = h;
    // Turning upright ends the dismissal: turned on its side again, fullscreen shows again. Other
    // sizes on the way (the window's own full screen and back) leave it standing, so one Escape
    // leaves full screen, not two.
    if (!isLandscape())
        _landscapeFullscreenDismissed = false;
    emit layoutChanged();
    m_guide->followViewWidth(w);
    // The layout kind, the drawer and what the player is given depend on the size too.
    publish();
}
