#include "apps/iptv_player/parsing/m3u_parser.h"

#include <QtConcurrent/QtConcurrentRun>

namespace M3uParser {

M3uParseResult _parseM3UStatic(QByteArrayView content, const QStringList &favoriteUrls,
                               const std::optional<QString> &playlistUrl)
{
    return _parseM3UStatic(content, QSet<QString>(favoriteUrls.begin(), favoriteUrls.end()), playlistUrl);
}

M3uParseResult _parseM3UStatic(QByteArrayView, const QSet<QString> &, const std::optional<QString> &)
{
    return {};
}

QFuture<M3uParseResult> parseInBackground(QByteArray content, QStringList favoriteUrls,
                                          std::optional<QString> playlistUrl)
{
    return QtConcurrent::run([content = std::move(content), favoriteUrls = std::move(favoriteUrls),
                              playlistUrl = std::move(playlistUrl)]() {
        return _parseM3UStatic(QByteArrayView(content), favoriteUrls, playlistUrl);
    });
}

std::optional<QString> _extractAttribute(QStringView, QStringView) { return std::nullopt; }
bool _isForeignChannel(const std::optional<QString> &) { return false; }
QString inferType(QStringView, const std::optional<QString> &, QStringView) { return IptvChannelModel::kTypeLive; }
QList<IptvChannelModel> _getYoutubeRecommendedChannels(const QStringList &) { return {}; }
IptvChannelModel extraChannel(bool) { return {}; }

} // namespace M3uParser
