#pragma once
// Turns an M3U playlist into channel entries: "#EXTINF:" attributes, name and URL,
// the entry's type, favourites, the DTT provider's foreign groups and its built-in
// extra channel. A hand-written scanner over the UTF-8 bytes (m3u_scanner.h): one pass, no
// per-line regular expressions, and no strings at all: the list keeps the file and where each
// text is. The type and group rules live in m3u_entry_rules.h; this runs them over pieces
// of the text side by side, or on a background worker.
#include "apps/iptv_player/models/iptv_channel_list.h"
#include "apps/iptv_player/models/iptv_channel_model.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

struct M3uParseResult
{
    IptvChannelList channels; // file order; shares the file's bytes
    QString error;            // empty on success; set when the text is not valid UTF-8 (or over 4 GiB)
    bool ok() const { return error.isEmpty(); }
};

namespace M3uParser {

// The DTT provider's lists: which playlists are its own and the extra channel added to its
// TV list. Given by the caller (start-up reads them from the configuration).
struct DttRules
{
    QString domain; // a playlist whose address holds it is the provider's; empty: none is
    QString extraChannelUrl;
    QString extraChannelLogo;

    bool isProviderList(const std::optional<QString> &playlistUrl) const;
};

// The whole parse. `content` must be strict UTF-8 (an optional byte-order mark is white space);
// invalid UTF-8 gives no entries and an error naming the byte offset. `playlistUrl` decides
// whether the DTT provider's rules apply (foreign groups dropped, the extra channel added to its
// "tv.m3u" list); without `dtt` no list is the provider's.
M3uParseResult _parseM3UStatic(const QByteArray &content, const QStringList &favoriteUrls,
                               const std::optional<QString> &playlistUrl, const DttRules &dtt = {});
M3uParseResult _parseM3UStatic(const QByteArray &content, const QSet<QString> &favoriteUrls,
                               const std::optional<QString> &playlistUrl, const DttRules &dtt = {});

// The same parse with the text cut into pieces of about `pieceBytes` bytes (at line feeds),
// read side by side and joined in file order. `_parseM3UStatic` picks the size; tests use tiny
// pieces to reach every way an entry can straddle a cut.
M3uParseResult _parseM3UInPieces(const QByteArray &content, const QSet<QString> &favoriteUrls,
                                 const std::optional<QString> &playlistUrl, qsizetype pieceBytes,
                                 const DttRules &dtt = {});

// The same parse on a background worker. Plain values in and out; the worker shares nothing
// with the caller. Await it with QCoro (`co_await parseInBackground(...)`, <QCoro/QCoroFuture>).
// Pass the arguments straight in; inside a coroutine, do not move frame variables into a
// lambda capture (g++ 12 frees such a capture twice).
QFuture<M3uParseResult> parseInBackground(QByteArray content, QStringList favoriteUrls,
                                          std::optional<QString> playlistUrl, DttRules dtt = {});

// The value of attribute `name` in an "#EXTINF:" line: `name` (without "=" and quotes, trimmed),
// matched case-insensitively anywhere in the line (so "logo" also matches the tail of "tvg-logo"),
// optional white space, "=", optional white space, then a double-quoted, single-quoted or bare
// value (up to white space or a comma; may be empty). None when the line has no such attribute.
std::optional<QString> _extractAttribute(QStringView line, QStringView name);

// Whether a group title names one of the foreign-language groups of the DTT provider's lists.
bool _isForeignChannel(const std::optional<QString> &groupTitle);

// The entry's type ("Live TV", "Movies", "Series", "Radios") from its URL, group title (none
// counts as "Otros") and name.
QString inferType(QStringView url, const std::optional<QString> &groupTitle, QStringView name);

// The six built-in video-service channels that stand in for the list "youtube://recommended".
QList<IptvChannelModel> _getYoutubeRecommendedChannels(const QStringList &favoriteUrls);

// The built-in extra channel appended to the DTT provider's TV list.
IptvChannelModel extraChannel(const DttRules &dtt, bool isFavorite);

} // namespace M3uParser
