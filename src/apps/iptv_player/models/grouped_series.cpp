/*
 * Answers season queries by scanning a series' flat episode list on each call. Results are new
 * lists, so the order of the stored episodes never changes.
 */
#include "apps/iptv_player/models/grouped_series.h"

#include <algorithm>

QList<int> GroupedSeries::seasons() const
{
    QList<int> out;
    for (const auto &e : episodes)
        if (!out.contains(e.season))
            out.append(e.season);
    std::sort(out.begin(), out.end());
    return out;
}

QList<SeriesEpisode> GroupedSeries::getEpisodesForSeason(int season) const
{
    QList<SeriesEpisode> out;
    for (const auto &e : episodes)
        if (e.season == season)
            out.append(e);
    std::stable_sort(out.begin(), out.end(), [](const SeriesEpisode &a, const SeriesEpisode &b) { return a.episode < b.episode; });
    return out;
}
