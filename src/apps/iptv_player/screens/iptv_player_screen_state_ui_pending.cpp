// Stand-ins for the player area's own file: each body here goes away when that file
// defines the method.
#include "apps/iptv_player/screens/iptv_player_screen_state.h"

QString IptvPlayerScreenState::_getPlayableStreamUrl(const QString &streamUrl, const QString &) const
{
    return streamUrl;
}
