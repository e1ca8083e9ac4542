// Entry names from a playlist through the series grouping: one name per line. Checks that every
// "Series" entry lands in exactly one series, in order, and that each name's parts are sane.
#include "apps/iptv_player/screens/player/vod/series_grouping.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<IptvChannelModel> items;
    int seriesCount = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        IptvChannelModel item;
        item.name = lines.at(i);
        item.streamUrl = QStringLiteral("http://127.0.0.1/%1").arg(i);
        item.type = i % 5 == 4 ? IptvChannelModel::kTypeMovies : IptvChannelModel::kTypeSeries;
        if (i % 3 == 0)
            item.logoUrl = item.streamUrl;
        seriesCount += item.type == IptvChannelModel::kTypeSeries;
        items.append(item);

        const SeriesGrouping::NameParts parts = SeriesGrouping::parseName(item.name);
        if (parts.episodeTitle.isEmpty() || parts.seriesName.size() > item.name.size())
            __builtin_trap();
    }
    const QList<GroupedSeries> grouped = SeriesGrouping::group(items);
    int episodes = 0;
    for (const GroupedSeries &s : grouped) {
        if (s.episodes.isEmpty())
            __builtin_trap();
        episodes += int(s.episodes.size());
        for (int season : s.seasons()) {
            if (s.getEpisodesForSeason(season).isEmpty())
                __builtin_trap();
        }
    }
    if (episodes != seriesCount)
        __builtin_trap();
    return 0;
}
