// The readers the alternate-audio planner uses on a master or media playlist, and the
// duration text of the generated playlist for any number the input holds.
#include "cast/core/hls_alt_audio_planner.h"
#include "cast/core/hls_alt_audio_playlist_renderer.h"
#include "cast/utils/hls_parser.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The same input goes down two paths: its first eight bytes become a number for the duration
// formatter, and all of it is read as UTF-8 playlist text. The codecs, resolution and segments
// found there fill a plan that both renderers then write out. Broken promises abort; otherwise the
// results are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= 8) {
        double d;
        // Copied because the input need not be aligned for a double; any bit pattern can arrive,
        // NaN and infinity included.
        std::memcpy(&d, data, sizeof d);
        const QString text = HlsAltAudioPlaylistRenderer::formatDuration(d);
        if (!text.contains(QLatin1Char('.')))
            std::abort();
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString base = QStringLiteral("http://127.0.0.1:8080/a/master.m3u8");
    HlsAltAudioPlan plan;
    plan.codecs = HlsAltAudioPlanner::_extractCodecs(text);
    plan.resolution = HlsAltAudioPlanner::_extractResolution(text);
    if (HlsParser::isMasterPlaylist(text)) {
        const auto variants = HlsParser::extractVariants(text, base);
        // Variants must come highest bandwidth first; equal neighbours are allowed.
        for (qsizetype i = 1; i < variants.size(); ++i)
            if (variants[i].bandwidth > variants[i - 1].bandwidth)
                std::abort();
        HlsParser::extractAudioRenditions(text, base);
    }
    const QStringList segments = HlsParser::extractSegmentUrls(text, base);
    for (const QString &s : segments)
        plan.pairs.append({s, s, double(s.size()) / 7.0});
    HlsAltAudioPlaylistRenderer::renderMaster(plan, base);
    HlsAltAudioPlaylistRenderer::renderVariant([](int i) { return QString::number(i); }, plan);
    return 0;
}
