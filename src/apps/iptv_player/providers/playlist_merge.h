#pragma once
// The lists of this device: the stored ones with the portal's merged in by address, and an id
// of its own for every list, so that a card, an edit or a deletion reaches exactly one list.
#include "apps/iptv_player/models/iptv_playlist_model.h"

#include <QList>

namespace PlaylistMerge {

struct Entry
{
    IptvPlaylistModel list;
    bool portalId = false; // the id is the portal's own (it names the list in the portal's calls)
};

// One list per address: the stored lists, then the portal's, in order; a list whose address is
// already present replaces that entry in its place, a new address is appended.
QList<Entry> merge(const QList<IptvPlaylistModel> &stored, const QList<Entry> &portal);

// The lists with distinct ids: a portal's own id is kept (the first list that has it), then any
// other id that is still free; a list whose id is taken gets a new one that no list has.
QList<IptvPlaylistModel> withDistinctIds(const QList<Entry> &entries, qint64 nowMs);
QList<Entry> entries(const QList<IptvPlaylistModel> &lists);

} // namespace PlaylistMerge
