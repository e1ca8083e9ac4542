#pragma once
// Groups the flat "Series" entries of a playlist into series with seasons and episodes, by
// the season/episode marker in each entry's name ("S01E02", "1x02", "T1 CAP 2",
// "TEMPORADA 1 CAPITULO 2"). Names come from playlists: the pattern is linear on any input.
#include "apps/iptv_player/models/grouped_series.h"
#include "apps/iptv_player/models/iptv_channel_list.h"

#include <QList>
#include <QString>
#include <QVector>

namespace SeriesGrouping {

// What one entry name says about its series.
struct NameParts
{
    QString seriesName;
    int season = 1;
    int episode = 1;
    QString episodeTitle; // "Episodio <n>" when the name gives none
};

NameParts parseName(const QString &name);

// One series per distinct lower-cased series name, in order of first occurrence; entries of
// another type than "Series" are skipped.
QList<GroupedSeries> group(const QList<IptvChannelModel> &items);
// The same over rows of a shared list (no copy of the rows that are skipped). A long list is
// read in slices on the global thread pool unless `parallel` is off (a caller that already
// runs on that pool).
QList<GroupedSeries> group(const IptvChannelList &list, const QVector<int> &rows, bool parallel = true);

} // namespace SeriesGrouping
