#pragma once
// Plans an alternate-audio route for an HLS master playlist: the highest-bandwidth variant,
// the DEFAULT=YES rendition of its audio group (else the first with a URI), and the two segment
// lists paired by position.
//
// Only finished, clear MPEG-TS presentations are planned: a live variant (no "#EXT-X-ENDLIST")
// would stop after its first window, and encrypted ("#EXT-X-KEY" with a METHOD other than NONE)
// or fMP4 ("#EXT-X-MAP") segments cannot be remuxed. Such sources get no plan and play through
// the ordinary HLS route. Every fetch stays within the route's reach and has a deadline and a
// size cap.
#include "cast/core/hls_alt_audio_plan.h"
#include "cast/core/scoped_fetch.h"
#include "cast/core/ts_alt_audio_remuxer.h"

#include <QCoro/QCoroTask>
#include <optional>

class HlsAltAudioPlanner
{
public:
    struct Limits
    {
        int playlistDeadlineMs = 10000;
        qint64 maxPlaylistBytes = 8 * 1024 * 1024;
        int segmentDeadlineMs = 20000;
        qint64 maxSegmentBytes = 64 * 1024 * 1024;
    };

    HlsAltAudioPlanner();
    explicit HlsAltAudioPlanner(const Limits &limits) : m_limits(limits) {}

    // None when the source is not alternate-audio HLS that can be remuxed, or on any failure.
    QCoro::Task<std::optional<HlsAltAudioPlan>> plan(QString masterUrl, FetchScopePtr scope);
    void close() {}

    const Limits &limits() const { return m_limits; }

    // The video playlist's segments, each with the audio segment of the same position (the
    // last one when the audio list is shorter); none unless both lists are finished, clear
    // MPEG-TS and the video one has segments. Throws std::runtime_error for an audio list
    // without segments.
    static std::optional<QList<HlsAltAudioSegmentPair>> _pairSegments(const QString &videoText, const QString &videoUrl,
                                                                      const QString &audioText, const QString &audioUrl);
    static QString _extractCodecs(const QString &master);
    static std::optional<QString> _extractResolution(const QString &master);

private:
    QCoro::Task<QString> fetchText(QString url, FetchScopePtr scope);
    Limits m_limits;
};

class HlsAltAudioSegmentMuxer
{
public:
    explicit HlsAltAudioSegmentMuxer(const HlsAltAudioPlanner &planner) : m_limits(planner.limits()) {}
    // Throws std::out_of_range for an index outside the plan, std::runtime_error when a fetch
    // fails or answers other than 2xx.
    QCoro::Task<RemuxedSegment> muxSegment(HlsAltAudioPlan plan, int index, FetchScopePtr scope);

private:
    HlsAltAudioPlanner::Limits m_limits;
};
