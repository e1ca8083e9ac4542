#pragma once
// The elementary streams a transport-stream segment announces in its program map table,
// in table order, each with its kind and language: what the player's HLS reader leaves out
// when it hands a playlist's streams on (it keeps the codecs, not the languages).
//
// The language is written as the demuxer would report it for a plain .ts file: the ISO 639
// codes of the stream's language, subtitling or teletext descriptor joined with ","; "und"
// and no descriptor give "". Kinds follow the demuxer's reading of the stream types: only
// audio and subtitle streams matter to the caller, anything not known to be one is Other.
// Only the first program (the first PAT entry other than program 0) is read; its tables may
// span several packets. Any bytes can be read: without a PAT and a PMT the answer is none.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace Hls {

struct SegmentStream
{
    enum class Kind { Video, Audio, Subtitle, Other };
    Kind kind = Kind::Other;
    int streamType = 0;
    int pid = 0;
    QString language;
    bool operator==(const SegmentStream &) const = default;
};

std::optional<QList<SegmentStream>> readSegmentStreams(const QByteArray &transportStream);

} // namespace Hls
