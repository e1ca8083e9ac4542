#pragma once
// A series of the videoclub, grouped from channel entries, and its episodes.
#include "apps/iptv_player/models/iptv_channel_model.h"

#include <QList>
#include <QString>
#include <optional>

struct SeriesEpisode
{
    QString title;
    QString streamUrl;
    int season = 0;
    int episode = 0;
    IptvChannelModel channel;

    bool operator==(const SeriesEpisode &o) const = default;
};

struct GroupedSeries
{
    QString name;
    std::optional<QString> logoUrl;
    QString category;
    QList<SeriesEpisode> episodes;

    // The distinct season numbers, ascending.
    QList<int> seasons() const;
    // The episodes of one season sorted by episode number (equal numbers all kept, stable).
    QList<SeriesEpisode> getEpisodesForSeason(int season) const;
};
