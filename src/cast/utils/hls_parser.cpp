/*
 * Rewrites a playlist line by line so its addresses lead back through the proxy, and lists
 * variants, audio renditions and segments with absolute addresses. The bounded rewritePlaylist()
 * does the work: it tracks which tag the next URI line belongs to, while Rewriter resolves each
 * reference, reports it and writes the encoded result. The other overload wraps it with a
 * collecting function. The extract functions read the text with Hls::readPlaylist() instead and
 * resolve against the playlist's own address.
 */
#include "cast/utils/hls_parser.h"

#include "core/hls/hls_attribute_list.h"
#include "core/hls/hls_playlist.h"
#include "core/hls/hls_url_resolver.h"

#include <algorithm>
#include <limits>

namespace HlsParser {

namespace {

void appendEncodedUriComponent(QString &out, QStringView text)
{
    static const char hex[] = "0123456789ABCDEF";
    auto append = [&out](uchar u) {
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
                           || u == '_' || u == '.' || u == '!' || u == '~' || u == '*' || u == '\'' || u == '('
                           || u == ')';
        if (plain) {
            out.append(QChar(u));
        } else {
            out.append(QChar('%'));
            // High half of the byte first: '/' is 0x2F, so u >> 4 gives 2 and u & 0xf gives F,
            // written %2F.
            out.append(QChar(hex[u >> 4]));
            out.append(QChar(hex[u & 0xf]));
        }
    };
    // Addresses are almost always ASCII, whose UTF-8 bytes are the characters themselves.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (const QChar c : text)
            append(uchar(c.unicode()));
    } else {
        // Other characters are escaped byte by byte: é is C3 A9 in UTF-8 and becomes %C3%A9.
        for (const char c : text.toUtf8())
            append(uchar(c));
    }
}

// Tags whose URI attribute names something the receiver fetches.
bool hasFetchedUriAttribute(QStringView tagName)
{
    static const QStringView kTags[] = {u"#EXT-X-KEY", u"#EXT-X-MAP", u"#EXT-X-MEDIA", u"#EXT-X-I-FRAME-STREAM-INF",
                                        u"#EXT-X-SESSION-KEY", u"#EXT-X-SESSION-DATA"};
    // Names are compared whole, so #EXT-X-MEDIA-SEQUENCE does not pass for #EXT-X-MEDIA.
    for (QStringView t : kTags)
        if (tagName == t)
            return true;
    return false;
}

class Rewriter
{
public:
    using Sink = std::function<void(const QString &)>;
    // The function is kept by reference and must outlive the Rewriter.
    Rewriter(const QString &playlistUrl, const QString &baseUrl, const QString &token, const Sink &upstream)
        : m_resolver(playlistUrl), m_prefix(baseUrl + QLatin1String("/stream/") + token), m_upstream(upstream)
    {
    }

    // Appends the proxy's address of `reference`; `segment` is "/segN.ts" or empty.
    void appendProxied(QString &out, QStringView reference, QStringView segment)
    {
        const QString absolute = m_resolver.resolve(reference);
        // Reports the address before encoding, the same string that goes into "?url=". An empty
        // function is skipped.
        if (m_upstream)
            m_upstream(absolute);
        out += m_prefix;
        out += segment;
        out += QLatin1String("?url=");
        appendEncodedUriComponent(out, absolute);
    }

private:
    Hls::UrlResolver m_resolver;
    QString m_prefix;
    const Sink &m_upstream;
};

} // namespace

QString encodeUriComponent(const QString &text)
{
    QString out;
    appendEncodedUriComponent(out, text);
    return out;
}

QString resolveUrl(const QString &reference, const QString &base)
{
    return Hls::UrlResolver(base).resolve(reference);
}

QString rewritePlaylist(const QString &text, const QString &playlistUrl, const QString &baseUrl, const QString &token,
                        QStringList *upstreamUrls)
{
    const std::function<void(const QString &)> collect = [upstreamUrls](const QString &absolute) {
        if (upstreamUrls)
            upstreamUrls->append(absolute);
    };
    // No text can pass the largest qsizetype, so the bounded version always returns a value here
    // and the dereference holds.
    return *rewritePlaylist(text, playlistUrl, baseUrl, token, std::numeric_limits<qsizetype>::max(), collect);
}

std::optional<QString> rewritePlaylist(QStringView text, const QString &playlistUrl, const QString &baseUrl,
                                       const QString &token, qsizetype maxLength,
                                       const std::function<void(const QString &absolute)> &upstream)
{
    Rewriter rewriter(playlistUrl, baseUrl, token, upstream);
    QString out;
    out.reserve(std::min<qsizetype>(text.size() * 2 + 1024, maxLength));
    // The URI line to come belongs to an "#EXTINF" or "#EXT-X-STREAM-INF" (a URI line
    // without one is kept as it is); only segments get a "/segN.ts" part.
    bool expectingUri = false;
    bool isSegment = false;
    int segmentCounter = 0;

    Hls::LineReader reader(text);
    Hls::LineView line;
    for (bool first = true; reader.next(line); first = false) {
        // Checked once per line, so the output passes the limit by one line's worth at most before
        // the loop stops. The check after the loop covers the last line.
        if (out.size() > maxLength)
            return std::nullopt;
        if (!first)
            out += QLatin1Char('\n');
        // A tag starts its line: an indented one means nothing to the receiver and is passed on.
        if (line.kind == Hls::Line::Kind::Tag && !line.indented && !line.tagValue.isNull()) {
            if (line.tagName == u"#EXTINF" || line.tagName == u"#EXT-X-STREAM-INF") {
                // Stays set across other tags until a URI line uses it, so a key tag between
                // #EXTINF and its segment does no harm. A later #EXTINF or #EXT-X-STREAM-INF
                // decides isSegment anew.
                expectingUri = true;
                isSegment = line.tagName == u"#EXTINF";
            } else if (hasFetchedUriAttribute(line.tagName)) {
                // Passing tagValueFrom makes the attribute offsets count from the start of the raw
                // line, which the slicing below relies on.
                const Hls::AttributeList attributes = Hls::AttributeList::parse(line.tagValue, line.tagValueFrom);
                const Hls::Attribute *uri = attributes.find(u"URI");
                if (uri && uri->quoted) {
                    // Only the value is replaced; the text before and after it is copied as it
                    // stands. A missing or unquoted URI leaves the whole line unchanged.
                    out += line.raw.first(uri->valueFrom);
                    rewriter.appendProxied(out, uri->value, {});
                    out += line.raw.sliced(uri->valueFrom + uri->valueLength);
                    continue;
                }
            }
        } else if (line.kind == Hls::Line::Kind::Uri && expectingUri) {
            if (isSegment) {
                QString segment = QStringLiteral("/seg");
                // Counts segments only, from 1: the third one gets "/seg3.ts", whatever its own
                // extension.
                segment += QString::number(++segmentCounter);
                segment += QLatin1String(".ts");
                rewriter.appendProxied(out, line.content, segment);
            } else {
                rewriter.appendProxied(out, line.content, {});
            }
            // One tag covers one URI line; a second in a row is copied unchanged.
            expectingUri = false;
            isSegment = false;
            continue;
        }
        out += line.raw;
    }
    if (out.size() > maxLength)
        return std::nullopt;
    return out;
}

bool isMasterPlaylist(const QString &text)
{
    return text.contains(QLatin1String("#EXT-X-STREAM-INF")) || text.contains(QLatin1String("#EXT-X-I-FRAME-STREAM-INF"));
}

QList<Variant> extractVariants(const QString &text, const QString &masterUrl)
{
    const Hls::Playlist playlist = Hls::readPlaylist(text);
    const Hls::UrlResolver resolver(masterUrl);
    QList<Variant> out;
    for (const Hls::Variant &v : playlist.variants) {
        if (v.uri.isEmpty())
            continue;
        Variant variant;
        // Text that is not a number gives 0, so such a variant sorts behind those with a positive
        // bandwidth.
        variant.bandwidth = v.attributes.value(u"BANDWIDTH").toLongLong();
        if (const Hls::Attribute *audio = v.attributes.find(u"AUDIO"); audio && audio->quoted)
            variant.audioGroup = audio->value;
        variant.url = resolver.resolve(v.uri);
        out.append(variant);
    }
    // Stable sorting turns 800000, 2000000 (a), 2000000 (b) into a, b, 800000.
    std::stable_sort(out.begin(), out.end(), [](const Variant &a, const Variant &b) { return a.bandwidth > b.bandwidth; });
    return out;
}

QList<AudioRendition> extractAudioRenditions(const QString &text, const QString &masterUrl)
{
    const Hls::Playlist playlist = Hls::readPlaylist(text);
    const Hls::UrlResolver resolver(masterUrl);
    QList<AudioRendition> out;
    for (const Hls::Rendition &r : playlist.renditions) {
        if (r.attributes.value(u"TYPE").compare(QLatin1String("AUDIO"), Qt::CaseInsensitive) != 0)
            continue;
        AudioRendition rendition;
        rendition.groupId = r.attributes.value(u"GROUP-ID");
        rendition.name = r.attributes.value(u"NAME");
        rendition.isDefault = r.attributes.value(u"DEFAULT").compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
        // A missing or empty URI leaves rendition.uri unset, so callers can tell a rendition
        // without an address from one that has it.
        if (const Hls::Attribute *uri = r.attributes.find(u"URI"); uri && !uri->value.isEmpty())
            rendition.uri = resolver.resolve(uri->value);
        out.append(rendition);
    }
    return out;
}

// Gives one address per segment, repeats included, so positions match those in playlist.segments.
QStringList extractSegmentUrls(const QString &text, const QString &playlistUrl)
{
    const Hls::Playlist playlist = Hls::readPlaylist(text);
    const Hls::UrlResolver resolver(playlistUrl);
    QStringList out;
    out.reserve(playlist.segments.size());
    for (const Hls::Segment &s : playlist.segments)
        out.append(resolver.resolve(s.uri));
    return out;
}

} // namespace HlsParser
