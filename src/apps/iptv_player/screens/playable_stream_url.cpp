/*
 * Prepares an entry's address for the main player and decides whether the player may have it.
 * forPlayer works on the text alone and passes on whatever it has no rule for, while mayPlay
 * checks local paths against the current offline folders and other addresses by their form.
 */
#include "apps/iptv_player/screens/playable_stream_url.h"

#include "apps/iptv_player/services/offline_media_folders.h"
#include "apps/iptv_player/views/youtube_video_id.h"
#include "core/stream_kind.h"
#include "core/utils/iptv_proxy_request.h"

namespace PlayableStreamUrl {

QString forPlayer(const QString &url, const QString &type)
{
    if (url.isEmpty())
        return QString();
    if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
        return url;

    // Tokens ride in the query string; the rule only looks at what comes before it.
    qsizetype cut = url.indexOf(QLatin1Char('?'));
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    // The earlier of '?' and '#' ends the path: "a#b?c" is cut at '#', and with neither present
    // cut stays -1.
    if (cut < 0 || (hash >= 0 && hash < cut))
        cut = hash;
    const QString path = cut < 0 ? url : url.left(cut);
    const QString rest = cut < 0 ? QString() : url.mid(cut);

    if (StreamAddress::classify(path, type) != StreamKind::Live)
        return url;
    // The 3 is the length of ".ts".
    if (path.endsWith(QLatin1String(".ts")))
        return path.left(path.size() - 3) + QLatin1String(".m3u8") + rest;
    if (path.endsWith(QLatin1String(".m3u8")))
        return url;
    return path + QLatin1String(".m3u8") + rest;
}

bool mayPlay(const QString &address)
{
    // A leading slash marks a local file, which needs the folder check instead of the stream
    // rules.
    if (address.startsWith(QLatin1Char('/')))
        return IptvProxyRequest::servableFile(address, OfflineMediaFolders::current()).has_value();
    return StreamAddress::isPlayable(address) || YoutubeVideoId::isYoutubeAddress(address);
}

} // namespace PlayableStreamUrl
