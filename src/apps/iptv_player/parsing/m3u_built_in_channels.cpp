/*
 * Builds ready-made channel models from constants and configuration instead of playlist text, so
 * neither the scanner nor the type rules run on them. One function turns a fixed table into a list
 * and looks up each favourite itself; the other fills a single model from the DTT rules and takes
 * the favourite flag from its caller.
 */
#include "apps/iptv_player/parsing/m3u_entry_rules.h"
#include "apps/iptv_player/parsing/m3u_parser.h"

// The channels the app adds by itself: the stand-ins of the video service's recommendations
// and the DTT provider's extra channel.

namespace M3uParser {

QList<IptvChannelModel> _getYoutubeRecommendedChannels(const QStringList &favoriteUrls)
{
    struct Row
    {
        const char *name, *id, *logo, *category, *type;
    };
    // Types are stated here, not inferred: inferType would find no radio hint in the Lofi Girl row
    // and call it live.
    static const Row kRows[] = {
        {"RTVE Canal 24h", "UC7QZIf0dta-XPXsp9Hv4dTw", "https://img.rtve.es/imagenes/canal-24-horas/1.png",
         "Informativos", "Live TV"},
        {"Euronews Español", "UCLH8yZqO45nQ3_3wG36T7QQ", "https://static.euronews.com/website/images/logos/logo-euronews-72x72.png",
         "Informativos", "Live TV"},
        {"DW Español", "UCJIN0JB1qiL11O4lUq-4U2Q", "https://static.dw.com/image/dw-logo.png", "Informativos",
         "Live TV"},
        {"Bloomberg Global News", "UCeAHTyZ5G4vG20pD2L2J-fA", "https://assets.bwbx.io/s3/javelin/public/hub/images/bloomberg-logo.png",
         "Informativos", "Live TV"},
        {"NASA Live TV", "UCLA_DiR1FfKNvjuUpBHmylQ", "https://www.nasa.gov/wp-content/themes/nasa/assets/images/nasa-logo.svg",
         "Temáticos", "Live TV"},
        {"Lofi Girl (Música para relajarse)", "UCSJ65L97zJjB5M0u66lD17Q", "https://yt3.googleusercontent.com/lofigirl-avatar.jpg",
         "Música", "Radios"},
    };
    QList<IptvChannelModel> out;
    out.reserve(6);
    for (const Row &r : kRows) {
        IptvChannelModel ch;
        ch.name = QString::fromUtf8(r.name);
        // This exact text is also the key for favourites, so changing the prefix or an id loses
        // the user's saved mark.
        ch.streamUrl = QStringLiteral("youtube://channel/") + QLatin1StringView(r.id);
        ch.logoUrl = QString::fromUtf8(r.logo);
        ch.category = QString::fromUtf8(r.category);
        ch.type = QString::fromUtf8(r.type);
        ch.isFavorite = favoriteUrls.contains(ch.streamUrl);
        out.append(ch);
    }
    return out;
}

IptvChannelModel extraChannel(const DttRules &dtt, bool isFavorite)
{
    IptvChannelModel ch;
    ch.name = QStringLiteral("À Punt");
    ch.streamUrl = dtt.extraChannelUrl;
    ch.logoUrl = dtt.extraChannelLogo;
    // Playlist entries whose name holds "punt" get this same category, so both land together.
    ch.category = M3uEntryRules::valencianaCategory();
    ch.type = IptvChannelModel::kTypeLive;
    // _parseM3UInPieces works this out by looking up dtt.extraChannelUrl, the address stored
    // above.
    ch.isFavorite = isFavorite;
    return ch;
}

} // namespace M3uParser
