/*
 * Writes the text of the two playlists a receiver loads for a plan of segment pairs. renderMaster
 * points at the variant address it is given; renderVariant lists one entry per pair and asks the
 * caller's function for each address. The index passed to that function is the position in
 * plan.pairs, the same number that muxing a segment needs later.
 */
#include "cast/core/hls_alt_audio_playlist_renderer.h"

#include <charconv>
#include <cmath>

QString HlsAltAudioPlaylistRenderer::formatDuration(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    char buffer[512]; // the longest fixed form of a double fits
    // to_chars ignores the locale, so the point never becomes a comma, and it writes no
    // terminating zero, hence the explicit length. 6.0 comes out as "6" and gains its ".0" below.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QStringLiteral("0");
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString HlsAltAudioPlaylistRenderer::renderMaster(const HlsAltAudioPlan &plan, const QString &variantUrl)
{
    QString out = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-INDEPENDENT-SEGMENTS\n");
    out += QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=%1,CODECS=\"%2\"").arg(plan.bandwidth).arg(plan.codecs);
    if (plan.resolution)
        out += QStringLiteral(",RESOLUTION=") + *plan.resolution;
    out += QLatin1Char('\n') + variantUrl + QLatin1Char('\n');
    return out;
}

QString HlsAltAudioPlaylistRenderer::renderVariant(const std::function<QString(int index)> &segmentUrl,
                                                   const HlsAltAudioPlan &plan)
{
    double longest = 0;
    for (const HlsAltAudioSegmentPair &p : plan.pairs)
        longest = std::max(longest, p.duration);
    // Rounded up so that no entry is longer than the target: 5.005 gives 6 and 6.006 gives 7. An
    // empty plan, or one with only zero durations, gives 6.
    const qint64 target = longest == 0 ? 6 : qint64(std::ceil(longest));
    QString out;
    out.reserve(64 + plan.pairs.size() * 96);
    out += QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:%1\n"
                          "#EXT-X-MEDIA-SEQUENCE:0\n")
               .arg(target);
    for (int i = 0; i < plan.pairs.size(); ++i) {
        out += QLatin1String("#EXTINF:") + formatDuration(plan.pairs[i].duration) + QLatin1String(",\n");
        out += segmentUrl(i) + QLatin1Char('\n');
    }
    out += QLatin1String("#EXT-X-ENDLIST\n");
    return out;
}
