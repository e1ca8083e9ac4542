/*
 * Works out the languages of a stream's audio and subtitle tracks by downloading its playlist and,
 * where needed, the start of one segment per media playlist. A master is first turned into an
 * ordered list of playlists; its renditions are answered from their attributes alone, its variants
 * by fetching them and a segment. Work runs one item at a time, and the order of appending is the
 * track order. A failure on the way drops the whole answer, because a gap would shift the
 * languages after it.
 */
#include "core/hls/hls_track_languages.h"

#include "core/hls/hls_playlist.h"
#include "core/hls/hls_segment_streams.h"
#include "core/hls/hls_url_resolver.h"
#include "core/net/http_client.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace Hls {
namespace {

constexpr int kDeadlineMs = 10000;
constexpr qint64 kMaxPlaylistBytes = 4 * 1024 * 1024;
// A server that ignores the byte range sends the whole segment.
constexpr qint64 kMaxSegmentBytes = 32 * 1024 * 1024;

struct Fetched
{
    Playlist playlist;
    QUrl url; // after redirects: what relative addresses resolve against
};

// The address is taken by value, so the coroutine owns it while it is suspended.
QCoro::Task<std::optional<Fetched>> fetchPlaylist(QUrl url)
{
    HttpRequestOptions options;
    options.headers = HttpClient::mediaHeaders();
    options.deadlineMs = kDeadlineMs;
    options.maxBodyBytes = kMaxPlaylistBytes;
    const HttpResponse r = co_await HttpClient::fetch(url, options);
    if (!r.isSuccess())
        co_return std::nullopt;
    co_return Fetched{readPlaylist(r.body), r.finalUrl};
}

// The streams one media playlist's segments announce.
QCoro::Task<std::optional<QList<SegmentStream>>> segmentStreams(const Fetched &media)
{
    // This refers to the caller's object across the suspension below; both callers await the task
    // at once and keep the object alive meanwhile.
    const Playlist &p = media.playlist;
    if (p.isMaster() || p.segments.isEmpty() || !p.maps.isEmpty())
        co_return std::nullopt;
    // One key with a method other than NONE rejects the playlist, wherever it stands. A key
    // without METHOD reads as an empty text and rejects it too.
    for (const AttributeList &key : p.keys)
        if (key.value(u"METHOD").compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0)
            co_return std::nullopt;
    // A live window drops its oldest segments first.
    const Segment &segment = p.endList ? p.segments.first() : p.segments.last();
    HttpRequestOptions options;
    options.headers = HttpClient::mediaHeaders();
    // Both ends of a byte range are included, so 65536 bytes are asked for as 0-65535.
    options.headers.append({"Range", "bytes=0-" + QByteArray::number(kSegmentHeadBytes - 1)});
    options.deadlineMs = kDeadlineMs;
    options.maxBodyBytes = kMaxSegmentBytes;
    const HttpResponse r = co_await HttpClient::fetch(UrlResolver(media.url).resolveUrl(segment.uri), options);
    if (!r.isSuccess())
        co_return std::nullopt;
    // Cuts the body to the same size when the server sent more than was asked for.
    co_return readSegmentStreams(r.body.left(kSegmentHeadBytes));
}

// A track without a language still adds an empty entry, since position is what ties an entry to
// its track. Video and other streams add none.
void addStreams(TrackLanguages &into, const QList<SegmentStream> &streams)
{
    for (const SegmentStream &s : streams) {
        if (s.kind == SegmentStream::Kind::Audio)
            into.audio << s.language;
        else if (s.kind == SegmentStream::Kind::Subtitle)
            into.subtitles << s.language;
    }
}

} // namespace

// Renditions and variants sit in separate lists; the map, sorted by line number, merges them back
// into the order in which they were written. A rendition without a URI names no playlist and is
// left out.
QList<OpenedPlaylist> openedPlaylists(const Playlist &master, const UrlResolver &resolver)
{
    // Renditions and variants by the line they were written on.
    QMap<int, OpenedPlaylist> byLine;
    for (const Rendition &r : master.renditions) {
        const QString uri = r.attributes.value(u"URI");
        if (!uri.isEmpty())
            byLine.insert(r.line, {resolver.resolve(uri), true, r.attributes.value(u"TYPE").toUpper(),
                                   r.attributes.value(u"LANGUAGE")});
    }
    for (const Variant &v : master.variants)
        if (!v.uri.isEmpty())
            byLine.insert(v.uriLine, {resolver.resolve(v.uri), false, {}, {}});
    QList<OpenedPlaylist> opened;
    QSet<QString> seen;
    for (const OpenedPlaylist &p : std::as_const(byLine)) {
        // Compared after resolving, so a relative and an absolute form of one address count as the
        // same. The entry written first is kept.
        if (seen.contains(p.url))
            continue;
        seen.insert(p.url);
        opened << p;
    }
    return opened;
}

QCoro::Task<std::optional<TrackLanguages>> probeTrackLanguages(QUrl playlistUrl)
{
    const std::optional<Fetched> top = co_await fetchPlaylist(playlistUrl);
    if (!top)
        co_return std::nullopt;
    TrackLanguages languages;
    if (!top->playlist.isMaster()) {
        const auto streams = co_await segmentStreams(*top);
        if (!streams)
            co_return std::nullopt;
        addStreams(languages, *streams);
        co_return languages;
    }
    // Relative addresses resolve against the final address of the download, which can differ from
    // playlistUrl after a redirect.
    const QList<OpenedPlaylist> opened = openedPlaylists(top->playlist, UrlResolver(top->url));
    // Counted after duplicates are gone, so five variant tags sharing four addresses still pass.
    // At the limit the probe makes up to 1 + 4 × 2 = 9 fetches in a row, each with its own
    // deadline.
    if (std::count_if(opened.begin(), opened.end(), [](const OpenedPlaylist &p) { return !p.isRendition; }) > kMaxVariants)
        co_return std::nullopt;
    for (const OpenedPlaylist &p : opened) {
        if (p.isRendition) {
            // The plain comparison works because openedPlaylists has put TYPE in upper case.
            // Renditions of other types add no entry.
            if (p.renditionType == QLatin1String("AUDIO"))
                languages.audio << p.renditionLanguage;
            else if (p.renditionType == QLatin1String("SUBTITLES"))
                languages.subtitles << p.renditionLanguage;
            continue;
        }
        const std::optional<Fetched> media = co_await fetchPlaylist(QUrl(p.url));
        if (!media)
            co_return std::nullopt;
        // A variant that turns out to be another master gives no streams here and ends the probe,
        // so nesting is never followed.
        const auto streams = co_await segmentStreams(*media);
        if (!streams)
            co_return std::nullopt;
        addStreams(languages, *streams);
    }
    co_return languages;
}

} // namespace Hls
