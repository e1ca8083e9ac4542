#pragma once
// One reader for HLS playlists (master and media), shared by everything that looks inside
// one: the recorder, the cast media proxy and the track-language reader.
//
// Lines end at "\n" (a "\r" before it is white space). Each line is read without its
// surrounding white space: empty, a tag ("#EXT…"), a comment (any other "#" line) or a URI.
// A URI line completes the last "#EXT-X-STREAM-INF" or "#EXTINF" before it: the first makes
// a variant of a master playlist, anything else is a media segment (with the duration and
// title of its "#EXTINF" when it had one). Nothing is resolved here: addresses are given as
// written, for Hls::UrlResolver. Any text can be read; malformed lines never fail the read.
//
//   const Hls::Playlist p = Hls::readPlaylist(text);
//   const Hls::UrlResolver resolver(playlistUrl);
//   for (const Hls::Segment &s : p.segments) fetch(resolver.resolve(s.uri));
#include "core/hls/hls_attribute_list.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace Hls {

struct Tag
{
    QString name;   // up to the first ":" ("#EXTINF", "#EXT-X-KEY")
    QString value;  // after it; a null text when the tag has no ":"
    int line = -1;  // index in Playlist::lines
    qsizetype valueFrom = 0; // where the value starts in its line's raw text

    // The value read as an attribute list, positions within the line's raw text.
    AttributeList attributes() const { return AttributeList::parse(value, valueFrom); }
};

struct Line
{
    enum class Kind { Blank, Tag, Comment, Uri };
    Kind kind = Kind::Blank;
    qsizetype from = 0;    // the raw line in Playlist::text, without its "\n"
    qsizetype length = 0;
    bool indented = false; // white space before the first character that is not
    int tag = -1;          // index in Playlist::tags (Kind::Tag)
};

// One line as the reader sees it, pointing into the text being read.
struct LineView
{
    Line::Kind kind = Line::Kind::Blank;
    qsizetype from = 0;   // where the line starts in the text
    QStringView raw;      // without its "\n"
    QStringView content;  // without surrounding white space
    bool indented = false;
    // Tags only: the name up to the first ":" and the value after it (null without ":"),
    // and where the value starts in `raw`.
    QStringView tagName;
    QStringView tagValue;
    qsizetype tagValueFrom = 0;
};

// Reads a text line by line without building anything: for passes that only transform the
// text (readPlaylist builds a Playlist on it). Splitting at "\n" gives one line more than
// the text has line feeds, as QString::split does.
class LineReader
{
public:
    explicit LineReader(QStringView text) : m_text(text) {}
    bool next(LineView &line);

private:
    QStringView m_text;
    qsizetype m_from = 0;
};

// "#EXT-X-STREAM-INF" and the URI line after it.
struct Variant
{
    AttributeList attributes; // BANDWIDTH, CODECS, RESOLUTION, AUDIO, SUBTITLES, …
    QString uri;              // empty when no URI line followed
    int tagLine = -1;
    int uriLine = -1;
};

// "#EXT-X-MEDIA": an alternative rendition (audio, subtitles, …) of a master playlist.
struct Rendition
{
    AttributeList attributes; // TYPE, GROUP-ID, LANGUAGE, NAME, DEFAULT, AUTOSELECT, URI, …
    int line = -1;
};

// A URI line that is not a variant's.
struct Segment
{
    std::optional<double> duration; // from its "#EXTINF" (none without one; 0 when unreadable)
    QString title;                  // after the duration's ","
    QString uri;
    int uriLine = -1;
};

struct Playlist
{
    QString text;
    QList<Line> lines;
    QList<Tag> tags;             // in order, every "#EXT" line
    QList<Variant> variants;
    QList<Rendition> renditions;
    QList<Segment> segments;
    QList<AttributeList> keys;   // "#EXT-X-KEY" (METHOD, URI, IV, …)
    QList<AttributeList> maps;   // "#EXT-X-MAP" (URI, BYTERANGE)
    bool endList = false;        // "#EXT-X-ENDLIST"

    bool isMaster() const { return !variants.isEmpty(); }
    QStringView rawLine(int index) const
    {
        const Line &l = lines[index];
        return QStringView(text).sliced(l.from, l.length);
    }
};

Playlist readPlaylist(const QString &text);
// The playlist as received: UTF-8 (an invalid sequence reads as U+FFFD).
Playlist readPlaylist(const QByteArray &utf8);

} // namespace Hls
