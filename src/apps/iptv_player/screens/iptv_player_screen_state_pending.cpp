// Calls into parts of the screen that are built later (videoclub, recordings, settings,
// parental settings, the guide grid). Until those parts exist, the calls do nothing.
#include "apps/iptv_player/screens/iptv_player_screen_state.h"

QCoro::Task<void> IptvPlayerScreenState::_loadVodProgress() { co_return; }
QCoro::Task<void> IptvPlayerScreenState::_loadDownloadedChannels() { co_return; }
void IptvPlayerScreenState::_showProfileDialog() {}
void IptvPlayerScreenState::_showSettingsDialog() {}
void IptvPlayerScreenState::_showLanguageSelectionDialog() {}
void IptvPlayerScreenState::_showParentalSettingsMenu() {}
QQuickItem *IptvPlayerScreenState::_getFirstEpgChannelFocusNode(const QList<IptvChannelModel> &) const { return nullptr; }
QQuickItem *IptvPlayerScreenState::_getFirstEpgProgramFocusNode(const QList<IptvChannelModel> &) const { return nullptr; }
