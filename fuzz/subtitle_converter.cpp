// Subtitle texts of any shape: recognition, SubRip to WebVTT, timestamp-map removal.
#include "cast/core/subtitle_converter.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool srt = SubtitleConverter::isSrt(text);
    const QString vtt = SubtitleConverter::srtToVtt(text);
    if (!vtt.startsWith(QLatin1String("WEBVTT\n\n")))
        std::abort();
    // Removal can join a line's start and the next line into the marker again: only run it.
    volatile qsizetype sink = SubtitleConverter::stripTimestampMap(srt ? vtt : text).size();
    (void)sink;
    return 0;
}
