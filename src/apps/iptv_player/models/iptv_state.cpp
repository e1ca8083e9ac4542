/*
 * Derives the next state by copying the current one and overwriting the fields set in Changes, and
 * looks up favourites by stream URL.
 */
#include "apps/iptv_player/models/iptv_state.h"

#include <algorithm>

IptvState IptvState::copyWith(const Changes &c) const
{
    IptvState s = *this;
    if (c.playlists)
        s.playlists = *c.playlists;
    if (c.channels)
        s.channels = *c.channels;
    if (c.favorites)
        s.favorites = *c.favorites;
    if (c.recents)
        s.recents = *c.recents;
    // An empty optional means unchanged, so copyWith can set but not clear this field; the same
    // holds for activeChannel and deviceKey.
    if (c.activePlaylist)
        s.activePlaylist = c.activePlaylist;
    if (c.activeChannel)
        s.activeChannel = c.activeChannel;
    if (c.isLoading)
        s.isLoading = *c.isLoading;
    if (c.isParsing)
        s.isParsing = *c.isParsing;
    s.errorMessage = c.errorMessage; // cleared unless passed
    if (c.deviceId)
        s.deviceId = *c.deviceId;
    if (c.deviceKey)
        s.deviceKey = c.deviceKey;
    if (c.epgVersion)
        s.epgVersion = *c.epgVersion;
    return s;
}

bool IptvState::isFavoriteUrl(const QString &streamUrl) const
{
    return std::any_of(favorites.cbegin(), favorites.cend(), [&](const IptvChannelModel &f) { return f.streamUrl == streamUrl; });
}
