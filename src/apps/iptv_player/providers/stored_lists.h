#pragma once
// The lists kept in the preferences as JSON arrays: playlists, favourites and
// recents. A malformed element costs only itself; the damaged stored text is
// kept under a backup key before anything is written back over it.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_playlist_model.h"

#include <QJsonValue>
#include <QList>
#include <QStringList>

class Preferences;

namespace StoredLists {

template<typename T>
struct Decoded
{
    QList<T> items;
    QStringList errors; // one per skipped element (or one for an unreadable value)
    bool damaged() const { return !errors.isEmpty(); }
};

// `raw` is the stored value (a JSON text; absent gives an empty list).
Decoded<IptvPlaylistModel> decodePlaylists(const QJsonValue &raw);
Decoded<IptvChannelModel> decodeChannels(const QJsonValue &raw, bool forceFavorite);

QString encodePlaylists(const QList<IptvPlaylistModel> &lists);
QString encodeChannels(const QList<IptvChannelModel> &channels);

// Keeps the raw stored value of `key` under "<key>_backup" (or a dated key when that one
// already holds something else). Answers the backup key, empty when nothing could be written.
QString keepBackup(Preferences &prefs, const QString &key, const QJsonValue &raw);

} // namespace StoredLists
