#pragma once
// Which address the main player is given for an entry, and whether it may have it.
#include <QString>

namespace PlayableStreamUrl {

// Live http(s) addresses are played in their HLS form: "….ts" becomes "….m3u8",
// an address without ".m3u8" gets it appended. What counts as live is the one
// address rule (StreamAddress::classify) applied to the path: on-demand addresses,
// non-live ones and other schemes stay as they are. A query string is kept after
// the path ("…/1.ts?token=x" -> "…/1.m3u8?token=x"). Missing or empty gives "".
QString forPlayer(const QString &url, const QString &type);

// Whether the main player may be given an entry's address: a stream the players accept
// (StreamAddress::isPlayable), a video-site address (played by the embedded web player, never
// by the engine), or a file this app wrote (a recording or a download, inside its folder).
bool mayPlay(const QString &address);

} // namespace PlayableStreamUrl
