#pragma once
// The playlists of an alternate-audio route: a one-variant master and a finished (VOD) media
// playlist with one entry per segment pair.
#include "cast/core/hls_alt_audio_plan.h"

#include <QString>
#include <functional>

namespace HlsAltAudioPlaylistRenderer {
QString renderMaster(const HlsAltAudioPlan &plan, const QString &variantUrl);
QString renderVariant(const std::function<QString(int index)> &segmentUrl, const HlsAltAudioPlan &plan);
// The shortest decimal text that reads back as the same number, in fixed notation, with at
// least one digit after the point ("6.0", "5.005").
QString formatDuration(double seconds);
} // namespace HlsAltAudioPlaylistRenderer
