#pragma once
// Addresses that play through the video service's embedded player instead of
// the media engine, and the video id taken from them.
#include <QString>
#include <optional>

namespace YoutubeVideoId {

// "youtube://…", or any address containing the service's main or short-link domain,
// unless it names a local file (an absolute path or a file: URL), which never is one.
bool isYoutubeAddress(const QString &url);
bool isLocalFile(const QString &url);

// The id to load into the embedded player:
//   youtube://channel/<c>          -> "live_stream?channel=<c>" (the channel's live stream)
//   youtube://video/<id>           -> <id>
//   short-link host /<id>/…        -> the first path segment
//   main-domain host …/embed/<id>  -> the last path segment
//   main-domain host ?v=<id>       -> the "v" query value
// Any other host, an empty id or an unparsable address gives none.
std::optional<QString> derive(const QString &url);

// The embed page that plays the id.
QString embedUrl(const QString &id);

} // namespace YoutubeVideoId
