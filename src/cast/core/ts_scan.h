#pragma once
// Reads just enough of a transport stream's program tables to find its elementary streams.
// Every offset taken from a pointer_field or section_length is checked against the packet
// it lies in: a table is read from its first packet only, never past it.
#include <QByteArray>
#include <QList>
#include <optional>

struct PmtStream
{
    int streamType = 0;
    int pid = 0;
    bool operator==(const PmtStream &) const = default;
};

namespace TsScan {
constexpr int kPacketSize = 188;

inline int pidAt(const QByteArray &data, qsizetype position)
{
    return ((uchar(data[position + 1]) & 0x1F) << 8) | uchar(data[position + 2]);
}

// The PMT PID named by the first PAT entry for a program other than 0.
std::optional<int> findPmtPid(const QByteArray &data);
// The streams listed in the first packet of the PMT on that PID (empty when none).
QList<PmtStream> readPmtStreams(const QByteArray &data, int pmtPid);
} // namespace TsScan
