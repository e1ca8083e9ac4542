#pragma once
// The IPTV provider's state: one immutable value, replaced as a whole on every change.
#include "apps/iptv_player/models/iptv_channel_list.h"
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_playlist_model.h"

#include <QList>
#include <QString>
#include <optional>

struct IptvState
{
    QList<IptvPlaylistModel> playlists;
    IptvChannelList channels;           // every entry of the active list, file order
    QList<IptvChannelModel> favorites;  // newest first, isFavorite true
    QList<IptvChannelModel> recents;    // newest first, at most 15
    std::optional<IptvPlaylistModel> activePlaylist;
    std::optional<IptvChannelModel> activeChannel;
    bool isLoading = false;
    bool isParsing = false;
    std::optional<QString> errorMessage;
    QString deviceId;
    std::optional<QString> deviceKey;
    int epgVersion = 0;

    // The named parameters of copyWith: a field left unset (or set to none for the optional
    // fields) keeps its old value — except errorMessage, which always takes what is passed.
    struct Changes
    {
        std::optional<QList<IptvPlaylistModel>> playlists;
        std::optional<IptvChannelList> channels;
        std::optional<QList<IptvChannelModel>> favorites;
        std::optional<QList<IptvChannelModel>> recents;
        std::optional<IptvPlaylistModel> activePlaylist;
        std::optional<IptvChannelModel> activeChannel;
        std::optional<bool> isLoading;
        std::optional<bool> isParsing;
        std::optional<QString> errorMessage;
        std::optional<QString> deviceId;
        std::optional<QString> deviceKey;
        std::optional<int> epgVersion;
    };

    // Whether the favourites hold an entry of this address (the entries' own flags may be older).
    bool isFavoriteUrl(const QString &streamUrl) const;

    // state.copyWith({.isLoading = true}) — C++20 designated initializers stand for named parameters.
    IptvState copyWith(const Changes &c = {}) const;
};
