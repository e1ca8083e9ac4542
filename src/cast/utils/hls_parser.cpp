#include "cast/utils/hls_parser.h"

#include <QRegularExpression>
#include <QUrl>

namespace HlsParser {

QString encodeUriComponent(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto u = uchar(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                           || u == '-' || u == '_' || u == '.' || u == '!' || u == '~' || u == '*' || u == '\''
                           || u == '(' || u == ')';
        if (plain) {
            out.append(QChar(u));
        } else {
            out.append('%');
            out.append(QChar(hex[u >> 4]));
            out.append(QChar(hex[u & 0xf]));
        }
    }
    return out;
}

QString resolveUrl(const QString &reference, const QString &base)
{
    if (reference.startsWith("http://") || reference.startsWith("https://"))
        return reference;
    const QUrl baseUrl(base);
    if (reference.startsWith("//"))
        return baseUrl.scheme() + ":" + reference;
    if (reference.startsWith("/")) {
        QString origin = baseUrl.scheme() + "://" + baseUrl.host();
        if (baseUrl.port() != -1)
            origin += ":" + QString::number(baseUrl.port());
        return origin + reference;
    }
    return baseUrl.resolved(QUrl(reference)).toString(QUrl::FullyEncoded);
}

namespace {

const QRegularExpression &_uriAttributeRegex()
{
    static const QRegularExpression re(QStringLiteral("URI=\"([^\"]*)\""));
    return re;
}

bool startsWithAny(const QString &line, std::initializer_list<const char *> prefixes)
{
    for (const char *p : prefixes)
        if (line.startsWith(QLatin1String(p)))
            return true;
    return false;
}

QString proxiedAddress(const QString &absolute, const QString &baseUrl, const QString &token, const QString &segment,
                       QStringList *upstreamUrls)
{
    if (upstreamUrls)
        upstreamUrls->append(absolute);
    return baseUrl + "/stream/" + token + segment + "?url=" + encodeUriComponent(absolute);
}

QString _rewriteUriAttribute(const QString &line, const QString &playlistUrl, const QString &baseUrl,
                            const QString &token, QStringList *upstreamUrls)
{
    const QRegularExpressionMatch m = _uriAttributeRegex().match(line);
    if (!m.hasMatch())
        return line;
    const QString absolute = resolveUrl(m.captured(1), playlistUrl);
    const QString replacement = "URI=\"" + proxiedAddress(absolute, baseUrl, token, QString(), upstreamUrls) + "\"";
    QString out = line;
    out.replace(m.capturedStart(0), m.capturedLength(0), replacement);
    return out;
}

} // namespace

QString rewritePlaylist(const QString &text, const QString &playlistUrl, const QString &baseUrl, const QString &token,
                        QStringList *upstreamUrls)
{
    const QStringList lines = text.split('\n');
    QStringList out;
    out.reserve(lines.size());
    bool expectingUri = false;
    bool isSegment = false;
    int segmentCounter = 0;

    for (const QString &line : lines) {
        if (line.trimmed().isEmpty()) {
            out.append(line);
        } else if (line.startsWith("#EXT-X-STREAM-INF:") || line.startsWith("#EXTINF:")) {
            out.append(line);
            expectingUri = true;
            isSegment = line.startsWith("#EXTINF:");
        } else if (expectingUri && line.startsWith("#EXT-X-BYTERANGE:")) {
            out.append(line);
        } else if (startsWithAny(line, {"#EXT-X-KEY:", "#EXT-X-MAP:", "#EXT-X-MEDIA:", "#EXT-X-I-FRAME-STREAM-INF:",
                                        "#EXT-X-SESSION-KEY:", "#EXT-X-SESSION-DATA:"})) {
            out.append(_rewriteUriAttribute(line, playlistUrl, baseUrl, token, upstreamUrls));
        } else if (expectingUri && !line.startsWith('#')) {
            const QString absolute = resolveUrl(line.trimmed(), playlistUrl);
            QString segment;
            if (isSegment)
                segment = "/seg" + QString::number(++segmentCounter) + ".ts";
            out.append(proxiedAddress(absolute, baseUrl, token, segment, upstreamUrls));
            expectingUri = false;
            isSegment = false;
        } else {
            // Other tags between an #EXTINF/#EXT-X-STREAM-INF line and its URI (program date, discontinuity,
            // vendor tags) stay as they are and the URI that follows is still rewritten.
            out.append(line);
        }
    }
    return out.join('\n');
}

} // namespace HlsParser
