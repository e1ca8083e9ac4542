/*
 * Turns an HLS master playlist with a separate audio rendition into a list of video and audio
 * segment pairs, then fetches and remuxes one pair on demand. The planner loads the master, picks
 * a variant and a rendition, loads both media playlists and pairs their segments by index; a
 * source that does not fit yields no plan, while a failed fetch throws. The muxer shares nothing
 * with the planner but copied limits: it takes a finished plan and an index, so segments may be
 * asked for in any sequence and more than once.
 */
#include "cast/core/hls_alt_audio_planner.h"

#include "cast/core/cast_log.h"
#include "cast/utils/hls_parser.h"
#include "core/hls/hls_playlist.h"
#include "core/hls/hls_url_resolver.h"
#include "core/url_redaction.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>
#include <stdexcept>

namespace {

const char *const kLog = "HlsAltAudioPlanner";

// Segments of a finished, clear MPEG-TS media playlist; none for anything else. One read of
// the playlist gives both the checks and the segments.
struct MediaList
{
    // Same length as durations: index i in both lists is the same segment, which _pairSegments
    // relies on.
    QStringList urls;
    QList<double> durations; // per segment
};

// Returns none for a live, encrypted or fMP4 list and logs which test failed; what is just the
// word used in that log line. A finished list without segments still comes back, as an empty one,
// so the caller has to check for that.
std::optional<MediaList> readFinishedMediaList(const QString &text, const QString &url, const char *what)
{
    const Hls::Playlist playlist = Hls::readPlaylist(text);
    if (!playlist.endList) {
        CastLog::write(kLog, QStringLiteral("%1 playlist is live: no plan").arg(QLatin1String(what)));
        return std::nullopt;
    }
    for (const Hls::AttributeList &key : playlist.keys) {
        if (key.value(u"METHOD").compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0) {
            CastLog::write(kLog, QStringLiteral("%1 playlist is encrypted: no plan").arg(QLatin1String(what)));
            return std::nullopt;
        }
    }
    if (!playlist.maps.isEmpty()) {
        CastLog::write(kLog, QStringLiteral("%1 playlist is fMP4: no plan").arg(QLatin1String(what)));
        return std::nullopt;
    }
    // Segment URIs may be relative, so they are resolved against the address of their own media
    // playlist, not that of the master.
    const Hls::UrlResolver resolver(url);
    MediaList list;
    list.urls.reserve(playlist.segments.size());
    list.durations.reserve(playlist.segments.size());
    for (const Hls::Segment &s : playlist.segments) {
        list.urls.append(resolver.resolve(s.uri));
        const double d = s.duration.value_or(6.0);
        // A missing, negative, infinite or NaN duration becomes 6.0 s, while 0 is kept.
        // renderVariant rounds the longest of these to a whole number, which an infinite one would
        // not allow.
        list.durations.append(std::isfinite(d) && d >= 0 ? d : 6.0);
    }
    return list;
}

} // namespace

HlsAltAudioPlanner::HlsAltAudioPlanner() = default;

QString HlsAltAudioPlanner::_extractCodecs(const QString &master)
{
    static const QRegularExpression codecs(QStringLiteral("CODECS=\"([^\"]*)\""));
    const QRegularExpressionMatch m = codecs.match(master);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("avc1.4D4028,mp4a.40.2");
}

std::optional<QString> HlsAltAudioPlanner::_extractResolution(const QString &master)
{
    static const QRegularExpression resolution(QStringLiteral("RESOLUTION=(\\d+x\\d+)"));
    const QRegularExpressionMatch m = resolution.match(master);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

std::optional<QList<HlsAltAudioSegmentPair>> HlsAltAudioPlanner::_pairSegments(const QString &videoText, const QString &videoUrl,
                                                                              const QString &audioText, const QString &audioUrl)
{
    const std::optional<MediaList> video = readFinishedMediaList(videoText, videoUrl, "video");
    const std::optional<MediaList> audio = readFinishedMediaList(audioText, audioUrl, "audio");
    if (!video || !audio || video->urls.isEmpty())
        return std::nullopt;
    if (audio->urls.isEmpty())
        throw std::runtime_error("audio playlist has no segments");
    QList<HlsAltAudioSegmentPair> pairs;
    pairs.reserve(video->urls.size());
    // The video list sets the count and the durations. With 5 video and 3 audio segments the audio
    // indexes are 0, 1, 2, 2, 2, since min(3, 2) and min(4, 2) both give 2. The audio list is not
    // empty here; otherwise size - 1 would be -1.
    for (qsizetype i = 0; i < video->urls.size(); ++i)
        pairs.append({video->urls[i], audio->urls[std::min(i, audio->urls.size() - 1)], video->durations[i]});
    return pairs;
}

QCoro::Task<QString> HlsAltAudioPlanner::fetchText(QString url, FetchScopePtr scope)
{
    const ScopedFetchResult r = co_await ScopedFetch::get(QUrl(url), scope, m_limits.playlistDeadlineMs, m_limits.maxPlaylistBytes);
    // The error text ends up in the log of whoever catches it, so addresses in it are redacted
    // before it is thrown.
    if (!r.isSuccess())
        throw std::runtime_error(QStringLiteral("playlist fetch failed (%1): %2")
                                     .arg(r.status)
                                     .arg(UrlRedaction::redactText(r.error))
                                     .toStdString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() says something only after
    // this line.
    const QString text = decoder.decode(r.body);
    if (decoder.hasError())
        throw std::runtime_error("playlist is not UTF-8");
    co_return text;
}

// An empty result means that the source does not suit this route. Exceptions from fetchText and
// _pairSegments pass through, so callers need a catch as well as a test for an empty plan.
QCoro::Task<std::optional<HlsAltAudioPlan>> HlsAltAudioPlanner::plan(QString masterUrl, FetchScopePtr scope)
{
    const QString master = co_await fetchText(masterUrl, scope);
    if (!HlsParser::isMasterPlaylist(master))
        co_return std::nullopt;
    const QList<HlsParser::Variant> variants = HlsParser::extractVariants(master, masterUrl);
    if (variants.isEmpty())
        co_return std::nullopt;
    const HlsParser::Variant &variant = variants.first();
    if (!variant.audioGroup || variant.audioGroup->isEmpty())
        co_return std::nullopt;
    QList<HlsParser::AudioRendition> renditions;
    // A rendition without a URI has no playlist of its own to fetch, so it cannot be a candidate
    // even when it is the default.
    for (const HlsParser::AudioRendition &r : HlsParser::extractAudioRenditions(master, masterUrl))
        if (r.groupId == *variant.audioGroup && r.uri)
            renditions << r;
    if (renditions.isEmpty())
        co_return std::nullopt;
    HlsParser::AudioRendition rendition = renditions.first();
    for (const HlsParser::AudioRendition &r : renditions) {
        if (r.isDefault) {
            rendition = r;
            break;
        }
    }

    // Both playlists at once.
    QCoro::Task<QString> videoFetch = fetchText(variant.url, scope);
    QCoro::Task<QString> audioFetch = fetchText(*rendition.uri, scope);
    // Both tasks are already running by now, so waiting for the video first does not hold up the
    // audio.
    const QString videoText = co_await std::move(videoFetch);
    const QString audioText = co_await std::move(audioFetch);

    std::optional<QList<HlsAltAudioSegmentPair>> pairs = _pairSegments(videoText, variant.url, audioText, *rendition.uri);
    if (!pairs)
        co_return std::nullopt;
    HlsAltAudioPlan plan;
    plan.codecs = _extractCodecs(master);
    plan.resolution = _extractResolution(master);
    plan.bandwidth = variant.bandwidth;
    plan.pairs = std::move(*pairs);
    CastLog::write(kLog, QStringLiteral("planned %1 segment pairs with audio \"%2\"").arg(plan.pairs.size()).arg(rendition.name));
    co_return plan;
}

QCoro::Task<RemuxedSegment> HlsAltAudioSegmentMuxer::muxSegment(HlsAltAudioPlan plan, int index, FetchScopePtr scope)
{
    if (index < 0 || index >= plan.pairs.size())
        throw std::out_of_range(
            QStringLiteral("segmentIndex %1 out of range (0..%2)").arg(index).arg(plan.pairs.size() - 1).toStdString());
    const HlsAltAudioSegmentPair pair = plan.pairs[index];
    auto videoFetch = ScopedFetch::get(QUrl(pair.videoUrl), scope, m_limits.segmentDeadlineMs, m_limits.maxSegmentBytes);
    auto audioFetch = ScopedFetch::get(QUrl(pair.audioUrl), scope, m_limits.segmentDeadlineMs, m_limits.maxSegmentBytes);
    const ScopedFetchResult video = co_await std::move(videoFetch);
    const ScopedFetchResult audio = co_await std::move(audioFetch);
    // An error page is not a segment: never pass it on as one.
    if (!video.isSuccess() || !audio.isSuccess())
        throw std::runtime_error(QStringLiteral("segment fetch failed (video %1, audio %2)")
                                     .arg(video.status)
                                     .arg(audio.status)
                                     .toStdString());
    co_return TsAltAudioRemuxer::mux(video.body, audio.body);
}
