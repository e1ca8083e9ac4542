#pragma once
// The languages of an HLS stream's audio and subtitle tracks, in the order the player lists
// those tracks. The player's HLS reader keeps the languages of a master playlist's
// renditions (#EXT-X-MEDIA LANGUAGE) but drops those that the segments' program tables
// carry, so a stream with several languages muxed into its segments shows bare track
// numbers. This reads them where the player does not:
//
//  - a media playlist: the program table of one segment (the first of a finished playlist,
//    the newest of a live one), fetched with a byte range;
//  - a master playlist: every playlist the reader opens, in the order it opens them (the
//    renditions with a URI and the variants, as written): a rendition stands for one track
//    of its TYPE in its LANGUAGE, a variant is read as a media playlist.
//
// Requests carry the player's fixed headers. Encrypted or fMP4 segments, more than
// kMaxVariants variants, or any failed fetch give no answer: the tracks keep what the
// player reported.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace Hls {

struct Playlist;
class UrlResolver;

struct TrackLanguages
{
    QStringList audio;     // one entry per audio track ("" when it has none)
    QStringList subtitles; // one entry per subtitle track
    bool operator==(const TrackLanguages &) const = default;
};

// A playlist the reader opens from a master playlist.
struct OpenedPlaylist
{
    QString url;
    bool isRendition = false;
    QString renditionType;     // TYPE of a rendition ("AUDIO", "SUBTITLES", …)
    QString renditionLanguage; // its LANGUAGE ("" when absent)
    bool operator==(const OpenedPlaylist &) const = default;
};

inline constexpr int kMaxVariants = 4;
inline constexpr qint64 kSegmentHeadBytes = 64 * 1024;

// The playlists a master names, in the reader's order, each address once.
QList<OpenedPlaylist> openedPlaylists(const Playlist &master, const UrlResolver &resolver);

QCoro::Task<std::optional<TrackLanguages>> probeTrackLanguages(QUrl playlistUrl);

} // namespace Hls
