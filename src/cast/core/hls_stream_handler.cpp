/*
 * Writes one HLS presentation to a receiver as a single response body, fetching its segments in
 * turn. streamAsTransportStream loads the playlist and picks the path: a media playlist, or the
 * best variant of a master, goes to _streamConcatenated; a variant with a fetchable audio
 * rendition goes to _streamMuxedAltAudio, which plans afresh from the master address. Both paths
 * send the head once through beginStream, then wait in drain before each segment and test for a
 * lost receiver after each wait.
 */
#include "cast/core/hls_stream_handler.h"

#include "cast/core/cast_log.h"
#include "cast/core/scoped_fetch.h"
#include "cast/core/ts_alt_audio_remuxer.h"
#include "cast/utils/hls_parser.h"
#include "core/net/http_response_writer.h"
#include "core/url_redaction.h"
#include "core/utils/signal_wake.h"

namespace {
const QString kLog = QStringLiteral("MediaProxy");

HttpHeaders streamHeaders()
{
    // The length of the joined body is not known ahead and byte ranges cannot be served from it,
    // so the head declines ranges.
    return {{"Content-Type", "video/mp2t"}, {"Accept-Ranges", "none"}, {"Access-Control-Allow-Origin", "*"}};
}

// The writer may be deleted during any co_await, which the QPointer shows as null; callers
// therefore test again after each wait before they touch it.
bool receiverGone(const QPointer<HttpResponseWriter> &writer)
{
    return !writer || !writer->isConnected() || writer->isFinished();
}

// Holds the next fetch while the receiver reads slower than the source delivers.
QCoro::Task<void> drain(QPointer<HttpResponseWriter> writer)
{
    if (receiverGone(writer))
        co_return;
    SignalWake written(writer.data(), &HttpResponseWriter::bytesWritten);
    // The one-second limit lets the loop look again even if no bytesWritten arrives. Exactly 4 MiB
    // pending passes; one byte more waits.
    while (!receiverGone(writer) && writer->pendingBytes() > HlsStreamHandler::kMaxPendingBytes)
        co_await written.next(std::chrono::milliseconds(1000));
}

void finish(const QPointer<HttpResponseWriter> &writer)
{
    if (writer && !writer->isFinished())
        writer->end();
}

// 502 when there is nothing to stream, else the stream's head; true when a body follows.
bool beginStream(const QPointer<HttpResponseWriter> &writer, bool hasMedia)
{
    // Callers test receiverGone just before, as the writer is used here without a null check.
    if (!hasMedia) {
        writer->respond(502);
        return false;
    }
    writer->writeHead(200, streamHeaders());
    if (writer->isHeadRequest()) {
        finish(writer);
        return false;
    }
    return true;
}
} // namespace

QCoro::Task<std::optional<QString>> HlsStreamHandler::_fetchString(QString url, FetchScopePtr scope)
{
    const ScopedFetchResult result =
        co_await ScopedFetch::get(QUrl(url), scope, m_limits.playlistDeadlineMs, m_limits.maxPlaylistBytes);
    if (!result.isSuccess())
        co_return std::nullopt;
    // Bytes that are not UTF-8 become replacement characters here; the planner's fetchText throws
    // for them instead.
    co_return QString::fromUtf8(result.body);
}

QCoro::Task<void> HlsStreamHandler::streamAsTransportStream(QString url, FetchScopePtr scope,
                                                            QPointer<HttpResponseWriter> writer)
{
    const std::optional<QString> text = co_await _fetchString(url, scope);
    if (receiverGone(writer))
        co_return;
    if (!text) {
        writer->respond(502);
        co_return;
    }
    if (!HlsParser::isMasterPlaylist(*text)) {
        co_await _streamConcatenated(HlsParser::extractSegmentUrls(*text, url), scope, writer);
        co_return;
    }
    const QList<HlsParser::Variant> variants = HlsParser::extractVariants(*text, url);
    if (variants.isEmpty()) {
        writer->respond(502);
        co_return;
    }
    const HlsParser::Variant &best = variants.first();
    // The planner applies the same test, so a master without a separate audio playlist does not
    // get sent to it. Once this branch is taken there is no way back to plain joining: a source
    // the planner turns down is answered 502.
    if (best.audioGroup && !best.audioGroup->isEmpty()) {
        for (const HlsParser::AudioRendition &rendition : HlsParser::extractAudioRenditions(*text, url)) {
            if (rendition.groupId == *best.audioGroup && rendition.uri) {
                co_await _streamMuxedAltAudio(url, scope, writer);
                co_return;
            }
        }
    }
    const std::optional<QString> variantText = co_await _fetchString(best.url, scope);
    if (receiverGone(writer))
        co_return;
    if (!variantText) {
        writer->respond(502);
        co_return;
    }
    co_await _streamConcatenated(HlsParser::extractSegmentUrls(*variantText, best.url), scope, writer);
}

QCoro::Task<void> HlsStreamHandler::_streamConcatenated(QStringList segmentUrls, FetchScopePtr scope,
                                                        QPointer<HttpResponseWriter> writer)
{
    if (!beginStream(writer, !segmentUrls.isEmpty()))
        co_return;
    for (const QString &segment : segmentUrls) {
        co_await drain(writer);
        if (receiverGone(writer))
            co_return;
        const ScopedFetchResult result =
            co_await ScopedFetch::get(QUrl(segment), scope, m_limits.segmentDeadlineMs, m_limits.maxSegmentBytes);
        if (receiverGone(writer))
            co_return;
        // Only a 200 answer is media; anything else (an error page, a failed fetch) is skipped.
        if (result.error.isEmpty() && result.status == 200)
            writer->write(result.body);
        else
            CastLog::write(kLog, QStringLiteral("whole stream skipped %1 (%2)")
                                     .arg(UrlRedaction::redactText(segment),
                                          result.error.isEmpty() ? QString::number(result.status) : result.error));
    }
    finish(writer);
}

QCoro::Task<void> HlsStreamHandler::_streamMuxedAltAudio(QString masterUrl, FetchScopePtr scope,
                                                         QPointer<HttpResponseWriter> writer)
{
    HlsAltAudioPlanner planner(m_limits);
    std::optional<HlsAltAudioPlan> plan;
    try {
        plan = co_await planner.plan(masterUrl, scope);
    } catch (const std::exception &) {
        plan.reset();
    }
    if (receiverGone(writer))
        co_return;
    // A missing plan and an empty one both end here as 502, which is still possible because no
    // head has been sent yet.
    if (!beginStream(writer, plan && !plan->pairs.isEmpty()))
        co_return;
    HlsAltAudioSegmentMuxer muxer(planner);
    for (int i = 0; i < plan->pairs.size(); ++i) {
        co_await drain(writer);
        if (receiverGone(writer))
            co_return;
        try {
            // The plan goes in by value on each turn; its pairs are a QList, so this copies a
            // reference and not the segments.
            const RemuxedSegment segment = co_await muxer.muxSegment(*plan, i, scope);
            if (receiverGone(writer))
                co_return;
            if (!segment.bytes.isEmpty())
                writer->write(segment.bytes);
        } catch (const std::exception &e) {
            CastLog::write(kLog, QStringLiteral("whole stream skipped pair %1: %2")
                                     .arg(i)
                                     .arg(UrlRedaction::redactText(QString::fromUtf8(e.what()))));
        }
    }
    finish(writer);
}
