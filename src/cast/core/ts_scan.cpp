/*
 * Walks the data in steps of 188 bytes to find the packet in which a table starts, then reads the
 * entries of that table. A caller first gets the PMT's PID from the PAT and then passes it on to
 * list the streams. Offsets count from the section's table id, and both readers stop before the
 * CRC or at the packet's end, whichever comes first.
 */
#include "cast/core/ts_scan.h"

namespace {

// Position of the first section in the packet at `position` (pointer_field applied), or -1
// when the pointer leads out of the packet.
qsizetype sectionStart(const QByteArray &data, qsizetype position)
{
    // Four header bytes and the pointer_field come before the section. A pointer of 182 reaches
    // the packet's last byte; 183 would lie in the next packet and gives -1.
    const qsizetype start = position + 5 + uchar(data[position + 4]);
    return start < position + TsScan::kPacketSize ? start : -1;
}

bool startsTable(const QByteArray &data, qsizetype position, int pid)
{
    // The 0x40 bit marks a packet in which a section starts, so continuation packets of a table
    // are passed over.
    return data[position] == 0x47 && (uchar(data[position + 1]) & 0x40) && TsScan::pidAt(data, position) == pid;
}

int twelveBits(const QByteArray &data, qsizetype at) { return ((uchar(data[at]) & 0x0F) << 8) | uchar(data[at + 1]); }

} // namespace

std::optional<int> TsScan::findPmtPid(const QByteArray &data)
{
    for (qsizetype position = 0; data.size() - position >= kPacketSize; position += kPacketSize) {
        if (!startsTable(data, position, 0))
            continue;
        const qsizetype s = sectionStart(data, position);
        const qsizetype packetEnd = position + kPacketSize;
        if (s < 0)
            continue;
        if (s + 8 >= data.size())
            return std::nullopt;
        // The length counts from the byte after it, so the section ends at s + 3 + length, and its
        // CRC starts at s + length - 1. With length 13 the limit is s + 12, which leaves room for
        // one entry at s + 8.
        const qsizetype sectionLength = twelveBits(data, s + 1);
        // Entries end before the CRC and inside this packet.
        const qsizetype limit = std::min(s + sectionLength - 1, packetEnd);
        for (qsizetype entry = s + 8; entry + 4 <= limit; entry += 4) {
            const int program = (uchar(data[entry]) << 8) | uchar(data[entry + 1]);
            // Program 0 names the network table rather than a PMT, so the search goes on to the
            // next entry.
            if (program != 0)
                return ((uchar(data[entry + 2]) & 0x1F) << 8) | uchar(data[entry + 3]);
        }
    }
    return std::nullopt;
}

QList<PmtStream> TsScan::readPmtStreams(const QByteArray &data, int pmtPid)
{
    for (qsizetype position = 0; data.size() - position >= kPacketSize; position += kPacketSize) {
        if (!startsTable(data, position, pmtPid))
            continue;
        QList<PmtStream> streams;
        const qsizetype s = sectionStart(data, position);
        const qsizetype packetEnd = position + kPacketSize;
        // The fixed fields take 12 bytes, and both lengths below are read from them, so they must
        // lie inside this packet.
        if (s < 0 || s + 12 >= packetEnd)
            return streams;
        const qsizetype sectionLength = twelveBits(data, s + 1);
        const qsizetype programInfoLength = twelveBits(data, s + 10);
        const qsizetype limit = std::min(s + sectionLength - 1, packetEnd);
        for (qsizetype m = s + 12 + programInfoLength; m + 5 <= limit;) {
            streams.append({uchar(data[m]), ((uchar(data[m + 1]) & 0x1F) << 8) | uchar(data[m + 2])});
            // The step skips the stream's descriptors: with 6 bytes of them the next entry is 11
            // bytes on. It is at least 5, so the loop always ends.
            m += 5 + twelveBits(data, m + 3);
        }
        return streams;
    }
    return {};
}
