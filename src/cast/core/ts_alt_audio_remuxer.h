#pragma once
// Joins a video-only transport-stream segment and its matching alternate-audio segment into
// one single-program stream: a new PAT and PMT, video on PID 0x100, audio on 0x101, continuity
// counters renumbered (packets without a payload repeat the current counter). The video packets
// come first, then the audio ones (not interleaved by time). Every other packet is dropped.
#include "cast/core/ts_scan.h"

#include <QByteArray>
#include <QString>
#include <optional>

struct RemuxedSegment
{
    QByteArray bytes;
    qint64 packets = 0;
    qint64 video = 0;
    qint64 audio = 0;
    qint64 dropped = 0;
    // "RemuxedSegment(packets=…, video=…, audio=…, dropped=…, bytes=…)"
    QString toString() const;
};

class TsAltAudioRemuxer
{
public:
    enum class StreamCategory { video, audio, other };
    struct TypedStream
    {
        int streamType = 0;
        int pid = 0;
        StreamCategory category = StreamCategory::other;
        static TypedStream fromPmtStream(const PmtStream &stream);
    };

    static constexpr int kVideoPid = 0x100;
    static constexpr int kAudioPid = 0x101;

    static RemuxedSegment mux(const QByteArray &video, const QByteArray &audio);

    static QList<TypedStream> _inspect(const QByteArray &segment);
    static std::optional<TypedStream> _pickByCategory(const QList<TypedStream> &streams, StreamCategory category);
};
