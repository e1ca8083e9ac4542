/*
 * Reads a playlist in two layers: LineReader cuts the text into classified views, and readPlaylist
 * turns them into records that own their strings. A stream or segment tag sets a pending state
 * that the next URI line uses up; blank lines, comments and other tags in between leave it alone.
 * Records refer to each other by index, which stays valid when the lists grow or the playlist is
 * copied.
 */
#include "core/hls/hls_playlist.h"

#include <iterator>

namespace Hls {

namespace {

// The tags this reader looks at. Their names are shared, not copied, into every Tag.
enum class Known { Extinf, StreamInf, Media, Key, Map, EndList, Other };

// The position in kNames is cast straight to the enumerator, and tagName indexes its own list the
// same way. Both lists must keep the order of Known, with Other last. Names match by exact case.
Known knownTag(QStringView name)
{
    static constexpr QStringView kNames[] = {u"#EXTINF", u"#EXT-X-STREAM-INF", u"#EXT-X-MEDIA",
                                             u"#EXT-X-KEY", u"#EXT-X-MAP", u"#EXT-X-ENDLIST"};
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (name.size() == kNames[i].size() && name == kNames[i])
            return Known(i);
    return Known::Other;
}

QString tagName(Known known, QStringView name)
{
    static const QString kShared[] = {QStringLiteral("#EXTINF"), QStringLiteral("#EXT-X-STREAM-INF"),
                                      QStringLiteral("#EXT-X-MEDIA"), QStringLiteral("#EXT-X-KEY"),
                                      QStringLiteral("#EXT-X-MAP"), QStringLiteral("#EXT-X-ENDLIST")};
    return known == Known::Other ? name.toString() : kShared[int(known)];
}

// "#EXTINF:<duration>,<title>"
void readExtinf(QStringView value, Segment &segment)
{
    const qsizetype comma = value.indexOf(u',');
    bool ok = false;
    // "9.5,News" gives 9.5 and "News". An unreadable number gives 0, which still differs from a
    // segment without the tag, whose duration stays unset.
    const double duration = value.first(comma < 0 ? value.size() : comma).trimmed().toDouble(&ok);
    segment.duration = ok ? duration : 0.0;
    if (comma >= 0)
        segment.title = value.sliced(comma + 1).trimmed().toString();
}

} // namespace

bool LineReader::next(LineView &line)
{
    // The test is ">" so that the piece after the last line feed is also returned: for "a\n" (size
    // 2) the second call starts at 2 and yields a blank line, then m_from is 3 and reading ends.
    // An empty text yields one blank line.
    if (m_from > m_text.size())
        return false;
    qsizetype end = m_text.indexOf(u'\n', m_from);
    if (end < 0)
        end = m_text.size();
    // Callers reuse one view, so the tag fields of the previous line must be cleared.
    line = LineView();
    line.from = m_from;
    line.raw = m_text.sliced(m_from, end - m_from);
    m_from = end + 1;
    line.content = line.raw.trimmed();
    if (line.content.isEmpty())
        return true;
    // trimmed() returns a view into the same buffer, so the two data pointers can be compared and
    // subtracted.
    line.indented = line.content.data() != line.raw.data();
    if (line.content.front() != u'#') {
        line.kind = Line::Kind::Uri;
    } else if (!line.content.startsWith(u"#EXT")) {
        line.kind = Line::Kind::Comment;
    } else {
        line.kind = Line::Kind::Tag;
        const qsizetype colon = line.content.indexOf(u':');
        line.tagName = colon < 0 ? line.content : line.content.first(colon);
        if (colon >= 0) {
            line.tagValue = line.content.sliced(colon + 1);
            // With one leading space before "#EXT-X-KEY:METHOD=NONE" the colon is at 10 in the
            // content, so the value starts at 1 + 10 + 1 = 12 in the raw line.
            line.tagValueFrom = (line.content.data() - line.raw.data()) + colon + 1;
        }
    }
    return true;
}

Playlist readPlaylist(const QString &text)
{
    Playlist p;
    p.text = text;
    const qsizetype lineCount = p.text.count(u'\n') + 1;
    p.lines.reserve(lineCount);
    // What the next URI line completes.
    enum class Pending { Nothing, Segment, Variant } pending = Pending::Nothing;
    Segment segment;
    // The views point into p.text, which must not change until the loop ends.
    LineReader reader(p.text);
    LineView view;
    while (reader.next(view)) {
        const int index = int(p.lines.size());
        Line &line = p.lines.emplace_back();
        line.kind = view.kind;
        line.from = view.from;
        line.length = view.raw.size();
        line.indented = view.indented;
        if (view.kind == Line::Kind::Uri) {
            if (pending == Pending::Variant) {
                p.variants.last().uri = view.content.toString();
                p.variants.last().uriLine = index;
            } else {
                if (p.segments.isEmpty())
                    p.segments.reserve(lineCount / 2);
                segment.uri = view.content.toString();
                segment.uriLine = index;
                p.segments.append(std::move(segment));
            }
            // Starting afresh keeps a following bare URI from taking over this segment's duration
            // and title.
            segment = Segment();
            pending = Pending::Nothing;
            continue;
        }
        if (view.kind != Line::Kind::Tag)
            continue;
        line.tag = int(p.tags.size());
        if (p.tags.isEmpty())
            p.tags.reserve(lineCount / 2);
        const Known known = knownTag(view.tagName);
        Tag &tag = p.tags.emplace_back();
        tag.name = tagName(known, view.tagName);
        // The value and its position must be set before the switch, because attributes() reads
        // both.
        tag.value = view.tagValue.toString();
        tag.line = index;
        tag.valueFrom = view.tagValueFrom;
        switch (known) {
        case Known::Extinf:
            // The latest tag decides what the URI belongs to: this one after a stream tag takes
            // the URI, and that variant keeps an empty address.
            segment = Segment();
            readExtinf(view.tagValue, segment);
            pending = Pending::Segment;
            break;
        case Known::StreamInf:
            p.variants.append(Variant{.attributes = tag.attributes(), .tagLine = index});
            pending = Pending::Variant;
            break;
        case Known::Media:
            p.renditions.append(Rendition{.attributes = tag.attributes(), .line = index});
            break;
        case Known::Key:
            p.keys.append(tag.attributes());
            break;
        case Known::Map:
            p.maps.append(tag.attributes());
            break;
        case Known::EndList:
            p.endList = true;
            break;
        case Known::Other:
            break;
        }
    }
    return p;
}

// Positions in the result count UTF-16 units of the decoded text, not bytes of the input.
Playlist readPlaylist(const QByteArray &utf8)
{
    return readPlaylist(QString::fromUtf8(utf8));
}

} // namespace Hls
