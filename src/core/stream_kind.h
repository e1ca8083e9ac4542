#pragma once
// One rule for what an address is: an on-demand title, a live channel, another
// stream, and whether it is a file on this machine. The playlist reader types its
// entries with it, the player screen picks the form of the address the player gets,
// the video view decides how long buffering may last before it reconnects, and the
// players refuse addresses that are not streams.
//
// The address is read as written, as a whole (a query string counts like the rest),
// in any letter case:
//   on-demand  holds "/movie/" or "/series/", or ends with ".mp4", ".mkv" or ".avi"
//   radio      holds "/radio", or ends with ".mp3" or ".aac"
//   live       holds "/live/", or its entry's type is "Live TV"
// A caller that must ignore a token in the query string passes the path alone.
#include <QString>

enum class StreamKind {
    None,     // no address
    OnDemand, // a film or an episode: it has an end and can be sought
    Live,     // a live channel
    Stream,   // anything else (a radio, an unmarked address, another scheme)
};

// What the words of an address say, each on its own.
struct StreamAddressHints
{
    bool radio = false;
    bool series = false;
    bool movie = false;
    bool live = false;
};

namespace StreamAddress {

// The hints of an address given as UTF-8 bytes [b, e). Cheap enough for every entry
// of a large playlist: it looks at the ending and at the words that start at a "/".
StreamAddressHints hints(const char *b, const char *e);

// The kind of an address; type is its entry's type ("Live TV", "Movies", ...) when known.
StreamKind classify(const QString &url, const QString &type = QString());

// True when the address names a file on this machine (a path or a file: URL).
bool isLocal(const QString &url);

// Whether an address may reach a player: http, https, rtmp(s), rtsp, udp, rtp; a local file
// (a path or a local file: URL) only when the user chose it (a recording, a download, a
// local file). Any other scheme (a device, data:, a relative name) never does.
bool isPlayable(const QString &url, bool userChosenLocalFile = false);

} // namespace StreamAddress
