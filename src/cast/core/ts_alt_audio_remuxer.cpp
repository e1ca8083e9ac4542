/*
 * Reads the program tables of both segments, picks the first video stream of one and the first
 * audio stream of the other, and writes a new stream that holds just these. The new PAT and PMT go
 * first, so a receiver knows the PIDs before their packets come. The packets are then copied
 * whole, with only the PID and the continuity counter changed. All steps write into one
 * RemuxedSegment, which also carries the packet counts.
 */
#include "cast/core/ts_alt_audio_remuxer.h"

#include "cast/core/psi_builder.h"
#include "cast/core/ts_dvb_stripper.h"

namespace {

enum class Kind { video, audio };

// Copies the packets of one PID to another, renumbering continuity counters: packets with a
// payload count from 0; a packet without one (an adaptation field only: PCR, stuffing, as
// constant-bitrate sources send) repeats the current counter, as a receiver's continuity check
// expects.
void copyFiltered(const QByteArray &data, int sourcePid, int targetPid, Kind kind, RemuxedSegment &out)
{
    // A program table could name the PAT's PID, the null packets or a service information PID as a
    // stream; such packets are counted as dropped instead of copied.
    if (sourcePid == 0 || sourcePid == 0x1FFF || TsDvbStripper::isRemovedPid(sourcePid)) {
        for (qsizetype p = 0; data.size() - p >= TsScan::kPacketSize; p += TsScan::kPacketSize)
            out.dropped += data[p] == 0x47;
        return;
    }
    int counter = 15; // the first payload packet takes 0
    // Packets are expected at multiples of 188 from the start. A slot without the sync byte is
    // skipped and not counted as dropped, and an incomplete tail is ignored.
    for (qsizetype p = 0; data.size() - p >= TsScan::kPacketSize; p += TsScan::kPacketSize) {
        if (data[p] != 0x47)
            continue;
        if (TsScan::pidAt(data, p) != sourcePid) {
            ++out.dropped;
            continue;
        }
        const qsizetype at = out.bytes.size();
        out.bytes.append(data.constData() + p, TsScan::kPacketSize);
        // The pointer is taken after the append, which may move the buffer.
        char *packet = out.bytes.data() + at;
        // The top three bits are flags, among them the start-of-payload mark, and must survive.
        // With target 0x101, the bytes 0x52 0x34 become 0x41 0x01.
        packet[1] = char((uchar(packet[1]) & 0xE0) | ((targetPid >> 8) & 0x1F));
        packet[2] = char(targetPid & 0xFF);
        const bool hasPayload = (uchar(packet[3]) & 0x10) != 0;
        // If the first packet has no payload it gets 15, and the first one with a payload then
        // gets 0, so the sequence stays continuous.
        if (hasPayload)
            counter = (counter + 1) % 16;
        packet[3] = char((uchar(packet[3]) & 0xF0) | counter);
        (kind == Kind::video ? out.video : out.audio) += 1;
    }
}

} // namespace

QString RemuxedSegment::toString() const
{
    return QStringLiteral("RemuxedSegment(packets=%1, video=%2, audio=%3, dropped=%4, bytes=%5)")
        .arg(packets).arg(video).arg(audio).arg(dropped).arg(bytes.size());
}

TsAltAudioRemuxer::TypedStream TsAltAudioRemuxer::TypedStream::fromPmtStream(const PmtStream &stream)
{
    StreamCategory category = StreamCategory::other;
    switch (stream.streamType) {
    case 0x01: case 0x02: case 0x10: case 0x1B: case 0x24:
        category = StreamCategory::video;
        break;
    case 0x03: case 0x04: case 0x0F: case 0x11: case 0x81: case 0x87:
        category = StreamCategory::audio;
        break;
    // A type not listed above, such as 0x06, stays other and is not picked by mux.
    default:
        break;
    }
    return {stream.streamType, stream.pid, category};
}

QList<TsAltAudioRemuxer::TypedStream> TsAltAudioRemuxer::_inspect(const QByteArray &segment)
{
    QList<TypedStream> streams;
    const std::optional<int> pmtPid = TsScan::findPmtPid(segment);
    if (!pmtPid)
        return streams;
    for (const PmtStream &s : TsScan::readPmtStreams(segment, *pmtPid))
        streams.append(TypedStream::fromPmtStream(s));
    return streams;
}

// The first match in PMT order wins; packets of further streams of that category end up in the
// dropped count.
std::optional<TsAltAudioRemuxer::TypedStream> TsAltAudioRemuxer::_pickByCategory(const QList<TypedStream> &streams,
                                                                                  StreamCategory category)
{
    for (const TypedStream &s : streams)
        if (s.category == category)
            return s;
    return std::nullopt;
}

RemuxedSegment TsAltAudioRemuxer::mux(const QByteArray &video, const QByteArray &audio)
{
    const std::optional<TypedStream> v = _pickByCategory(_inspect(video), StreamCategory::video);
    const std::optional<TypedStream> a = _pickByCategory(_inspect(audio), StreamCategory::audio);
    RemuxedSegment out;
    // With no usable stream on either side, the video segment passes through unchanged, the audio
    // segment is left out, and the video, audio and dropped counts stay 0.
    if (!v && !a) {
        out.bytes = video;
        out.packets = video.size() / TsScan::kPacketSize;
        return out;
    }
    // An upper bound: both inputs in full, plus one packet each for the PAT and the PMT.
    out.bytes.reserve((v ? video.size() : 0) + (a ? audio.size() : 0) + 2 * TsScan::kPacketSize);
    QList<PmtStream> streams;
    if (v)
        streams.append({v->streamType, kVideoPid});
    if (a)
        streams.append({a->streamType, kAudioPid});
    out.bytes += PsiBuilder::buildPatPacket();
    // The PMT names the video PID as the clock source when there is video, otherwise the audio
    // PID.
    out.bytes += PsiBuilder::buildPmtPacket(v ? kVideoPid : kAudioPid, streams);
    if (v)
        copyFiltered(video, v->pid, kVideoPid, Kind::video, out);
    if (a)
        copyFiltered(audio, a->pid, kAudioPid, Kind::audio, out);
    // This count includes the PAT and the PMT, so it is two more than video and audio together.
    out.packets = out.bytes.size() / TsScan::kPacketSize;
    return out;
}
