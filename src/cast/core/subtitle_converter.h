#pragma once
// Turns SubRip subtitles into WebVTT (what cast receivers read) and removes HLS timestamp-map
// headers, which receivers would apply a second time.
#include <QString>

namespace SubtitleConverter {
// After leading white space: not "WEBVTT", and a line of digits (cue number) first.
bool isSrt(const QString &text);
// "WEBVTT", an empty line, then the cues: timing lines with "." for ",", cue numbers left out.
QString srtToVtt(const QString &text);
// Every "X-TIMESTAMP-MAP" (any case) goes with the rest of its line and its line feed.
QString stripTimestampMap(const QString &text);
} // namespace SubtitleConverter
