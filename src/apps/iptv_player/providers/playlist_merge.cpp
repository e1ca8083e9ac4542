/*
 * Combines stored and portal playlists into one list per address, then gives each list an id of
 * its own. merge() comes first and carries the portalId flag along, which withDistinctIds() needs
 * to decide who keeps a contested id.
 */
#include "apps/iptv_player/providers/playlist_merge.h"

#include <QHash>
#include <QSet>

namespace PlaylistMerge {

QList<Entry> merge(const QList<IptvPlaylistModel> &stored, const QList<Entry> &portal)
{
    QList<Entry> merged;
    QHash<QString, qsizetype> position;
    for (const Entry &e : entries(stored) + portal) {
        // Stored A, B and portal B, C give A, portal B, C; the whole entry is replaced, flag
        // included.
        const auto it = position.constFind(e.list.url);
        if (it != position.constEnd()) {
            merged[*it] = e;
        } else {
            position.insert(e.list.url, merged.size());
            merged.append(e);
        }
    }
    return merged;
}

QList<IptvPlaylistModel> withDistinctIds(const QList<Entry> &entries, qint64 nowMs)
{
    QList<IptvPlaylistModel> lists;
    lists.reserve(entries.size());
    QList<bool> settled(entries.size(), false);
    QSet<qint64> taken;
    // Portal ids are claimed in a pass of their own, so a stored list standing earlier cannot take
    // one. With stored 5, portal 5, stored 5 and nowMs 100, the portal list keeps 5 and the others
    // become 100 and 101.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        lists.append(entries[i].list);
        if (entries[i].portalId && !taken.contains(entries[i].list.id)) {
            taken.insert(entries[i].list.id);
            settled[i] = true;
        }
    }
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (!settled[i] && !taken.contains(lists[i].id)) {
            taken.insert(lists[i].id);
            settled[i] = true;
        }
    }
    // New ids count up from the current time, skipping every id in use.
    qint64 next = nowMs;
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (!settled[i]) {
            while (taken.contains(next))
                ++next;
            lists[i].id = next;
            taken.insert(next);
        }
    }
    return lists;
}

QList<Entry> entries(const QList<IptvPlaylistModel> &lists)
{
    QList<Entry> out;
    out.reserve(lists.size());
    for (const auto &l : lists)
        out.append({l, false});
    return out;
}

} // namespace PlaylistMerge
