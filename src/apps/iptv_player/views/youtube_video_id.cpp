#include "apps/iptv_player/views/youtube_video_id.h"

#include "core/app_config.h"

#include <QUrl>
#include <QUrlQuery>

namespace YoutubeVideoId {

bool isLocalFile(const QString &url)
{
    return url.startsWith(QLatin1Char('/')) || url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

bool isYoutubeAddress(const QString &url)
{
    // A file on disk may carry the site's name ("youtube.com - clip.mp4"): it plays in the engine.
    if (isLocalFile(url))
        return false;
    return url.startsWith(QLatin1String("youtube://")) || url.contains(AppConfig::videoServiceDomain())
           || url.contains(AppConfig::videoServiceShortDomain());
}

static std::optional<QString> nonEmpty(const QString &s)
{
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

std::optional<QString> derive(const QString &url)
{
    static const QString channelPrefix = QStringLiteral("youtube://channel/");
    static const QString videoPrefix = QStringLiteral("youtube://video/");
    if (url.startsWith(channelPrefix))
        return QStringLiteral("live_stream?channel=") + url.mid(channelPrefix.size());
    if (url.startsWith(videoPrefix))
        return nonEmpty(url.mid(videoPrefix.size()));
    const QUrl uri(url, QUrl::StrictMode);
    if (!uri.isValid())
        return std::nullopt;
    const QString host = uri.host();
    if (host.isEmpty())
        return std::nullopt;
    // The path begins with a slash, so the split yields an empty first part that mid(1) drops:
    // "/abc/x" becomes "abc", "x". An address with no path leaves the list empty, hence the
    // isEmpty checks before first() and last().
    const QStringList segments = uri.path().split(QLatin1Char('/'), Qt::KeepEmptyParts).mid(1);
    if (host.contains(AppConfig::videoServiceShortDomain()))
        return segments.isEmpty() ? std::nullopt : nonEmpty(segments.first());
    if (host.contains(AppConfig::videoServiceDomain())) {
        if (uri.path().contains(QLatin1String("/embed/")))
            return segments.isEmpty() ? std::nullopt : nonEmpty(segments.last());
        return nonEmpty(QUrlQuery(uri).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded));
    }
    return std::nullopt;
}

QString embedUrl(const QString &id)
{
    // A channel id already holds a question mark, so autoplay joins with an ampersand:
    // "/embed/live_stream?channel=X&autoplay=1", but "/embed/abc?autoplay=1" for a plain video.
    return QStringLiteral("https://www.") + AppConfig::videoServiceDomain() + QStringLiteral("/embed/") + id
           + (id.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + QStringLiteral("autoplay=1");
}

} // namespace YoutubeVideoId
