#pragma once
// Which address the main player is given for an entry.
#include <QString>

namespace PlayableStreamUrl {

// Live http(s) addresses are played in their HLS form: "….ts" becomes "….m3u8",
// an address without ".m3u8" gets it appended. On-demand addresses ("/movie/",
// "/series/", ".mp4", ".mkv", ".avi"), non-live ones and other schemes stay as
// they are. The rule looks at the path only; a query string is kept after it
// ("…/1.ts?token=x" -> "…/1.m3u8?token=x"). Missing or empty gives "".
QString forPlayer(const QString &url, const QString &type);

} // namespace PlayableStreamUrl
