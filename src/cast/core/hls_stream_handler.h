#pragma once
// Serves a whole HLS presentation as one continuous MPEG-TS body: the best variant's segments
// one after another, or, for a source whose audio lives in a separate rendition, each video
// segment remuxed with its audio. Fetches stay inside the route's reach (FetchScope) and within
// the alternate-audio limits (deadline and size cap per playlist and per segment).
#include "cast/core/hls_alt_audio_planner.h"
#include "core/net/address_class.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

class HttpResponseWriter;

class HlsStreamHandler
{
public:
    explicit HlsStreamHandler(const HlsAltAudioPlanner::Limits &limits) : m_limits(limits) {}

    // Answers 502 when nothing can be streamed before the body starts; once it has started, a
    // segment that fails is skipped. Stops as soon as the receiver goes away.
    QCoro::Task<void> streamAsTransportStream(QString url, FetchScopePtr scope, QPointer<HttpResponseWriter> writer);

    // Most bytes handed to the receiver's connection and not yet sent before the next fetch waits.
    static constexpr qint64 kMaxPendingBytes = 4 * 1024 * 1024;

private:
    QCoro::Task<void> _streamConcatenated(QStringList segmentUrls, FetchScopePtr scope, QPointer<HttpResponseWriter> writer);
    QCoro::Task<void> _streamMuxedAltAudio(QString masterUrl, FetchScopePtr scope, QPointer<HttpResponseWriter> writer);
    QCoro::Task<std::optional<QString>> _fetchString(QString url, FetchScopePtr scope);

    HlsAltAudioPlanner::Limits m_limits;
};
