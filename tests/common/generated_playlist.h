#pragma once
// A list shaped like the big IPTV lists (country-prefixed groups, mostly live channels, one
// entry in fifty without a group), written as M3U text and read by the app's own parser, so
// that screens work on the list the parser returns, as in the app. Same seed, same list.
#include "apps/iptv_player/parsing/m3u_parser.h"

#include <QRandomGenerator>
#include <QStringList>

// The M3U text; with guide ids every entry also names tvg-id "c<i>.tv" and a logo.
inline QByteArray generatedPlaylistText(int count, bool withGuideIds = false)
{
    const QStringList prefixes{"ES | ", "MX | ", "AR | ", "CO | ", "US | ", "UK | ", "FR | ", "LATINO | ", "", "PT | "};
    const QStringList topics{"Noticias", "Deportes", "Cine", "Series", "Infantil", "Música", "Documentales", "Cultura",
                             "Adultos", "Religión", "Regionales", "Eventos", "Comedia", "Acción", "Terror", "Anime"};
    const QStringList words{"Canal", "TV", "Sports", "News", "Max", "Plus", "HD", "Premium", "Cine", "Kids", "Live", "Radio"};
    QRandomGenerator rng(42);
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < count; ++i) {
        const int t = int(rng.bounded(100));
        const char *path = t < 70 ? "live/user/pass/%1.ts" : t < 85 ? "movie/user/pass/%1.mp4" : t < 95 ? "series/user/pass/%1.mkv" : "radio/%1.mp3";
        const QString name = words[rng.bounded(words.size())] + QLatin1Char(' ') + words[rng.bounded(words.size())]
                             + QLatin1Char(' ') + QString::number(i);
        text += "#EXTINF:-1";
        if (withGuideIds)
            text += " tvg-id=\"c" + QByteArray::number(i) + ".tv\" tvg-logo=\"http://127.0.0.1:9/logo/" + QByteArray::number(i % 5000)
                    + ".png\"";
        if (rng.bounded(50) != 0)
            text += " group-title=\"" + (prefixes[rng.bounded(prefixes.size())] + topics[rng.bounded(topics.size())]
                                         + QLatin1Char(' ') + QString::number(rng.bounded(5))).toUtf8() + '"';
        text += "," + name.toUtf8() + "\nhttp://127.0.0.1:9/" + QString::fromLatin1(path).arg(i).toUtf8() + "\n";
    }
    return text;
}

inline IptvChannelList generatedPlaylist(int count)
{
    return M3uParser::_parseM3UStatic(generatedPlaylistText(count), QStringList(), std::nullopt).channels;
}
