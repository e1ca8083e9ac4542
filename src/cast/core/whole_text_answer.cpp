/*
 * Turns a text that was fetched whole into the answer for the receiver. The body is first
 * decompressed and read as UTF-8, then takes one of three ways: a subtitle becomes WebVTT, an HLS
 * playlist gets its addresses rewritten, and other text passes through. Failures are reported by
 * status with an empty body.
 */
#include "cast/core/whole_text_answer.h"

#include "cast/core/subtitle_converter.h"
#include "cast/utils/hls_parser.h"
#include "core/net/content_decoding.h"

#include <QSet>
#include <QStringDecoder>
#include <deque>

WholeTextAnswer answerWholeText(const WholeTextRequest &request)
{
    WholeTextAnswer out;
    // Upstreams that compress although asked not to: the text is read decoded.
    const std::optional<QByteArray> plain = ContentDecoding::decode(request.body, request.contentEncoding, request.maxBodyBytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = plain ? decoder.decode(*plain) : QString();
    // hasError() is meaningful only after the conversion to text above. Bytes that cannot be
    // decompressed or are not valid UTF-8 both end in 500.
    if (!plain || decoder.hasError()) {
        out.status = 500;
        return out;
    }
    if (request.kind == WholeTextRequest::Kind::subtitle) {
        QString vtt = SubtitleConverter::isSrt(text) ? SubtitleConverter::srtToVtt(text) : text;
        if (vtt.contains(QLatin1String("X-TIMESTAMP-MAP"), Qt::CaseInsensitive))
            vtt = SubtitleConverter::stripTimestampMap(vtt);
        out.contentType = "text/vtt";
        out.body = vtt.toUtf8();
        return out;
    }
    if (!request.baseUrl || !QStringView(text).trimmed().startsWith(QLatin1String("#EXTM3U"))) {
        out.contentType = request.contentType.toUtf8();
        // The decompressed bytes are sent, not request.body, so the answer needs no content
        // encoding.
        out.body = *plain;
        return out;
    }
    // Only the latest addresses are remembered: keep no more while rewriting either.
    std::deque<QString> latest;
    QSet<QString> seen;
    // The set mirrors the queue to find repeats quickly. With maxUpstreams 2, the addresses A, B,
    // A, C leave B and C: the second A is ignored and does not renew its place, so C pushes A out.
    const auto remember = [&](const QString &absolute) {
        if (seen.contains(absolute))
            return;
        seen.insert(absolute);
        latest.push_back(absolute);
        if (qsizetype(latest.size()) > request.maxUpstreams) {
            // The set entry goes first, while the queue's front still exists to name it.
            seen.remove(latest.front());
            latest.pop_front();
        }
    };
    const std::optional<QString> rewritten = HlsParser::rewritePlaylist(text, request.source, *request.baseUrl, request.token,
                                                                        request.maxRewrittenLength, remember);
    if (!rewritten) {
        out.status = 502;
        return out;
    }
    out.contentType = "application/x-mpegURL";
    out.body = rewritten->toUtf8();
    // Oldest first, and set only on success, so a 502 answer carries no addresses.
    out.upstreams = QStringList(latest.begin(), latest.end());
    return out;
}
