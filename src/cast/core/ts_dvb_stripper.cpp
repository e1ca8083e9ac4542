#include "cast/core/ts_dvb_stripper.h"

#include <cstring>

namespace {
constexpr char kSync = 0x47;
} // namespace

bool TsDvbStripper::isRemovedPid(int pid)
{
    switch (pid) {
    case 0x10: case 0x11: case 0x12: case 0x13: case 0x14: case 0x1E: case 0x1F:
        return true;
    default:
        return false;
    }
}

void TsDvbStripper::countPid(int pid)
{
    quint32 &count = m_pidCounts[size_t(pid)];
    if (count == 0 && m_firstSeenPids.size() < kMaxFirstSeenPids)
        m_firstSeenPids.append(quint16(pid));
    if (count != UINT32_MAX)
        ++count;
}

bool TsDvbStripper::keep(const char *packet)
{
    const int pid = ((uchar(packet[1]) & 0x1F) << 8) | uchar(packet[2]);
    countPid(pid);
    if (isRemovedPid(pid)) {
        ++m_dropped;
        return false;
    }
    ++m_kept;
    return true;
}

QByteArray TsDvbStripper::process(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return {};
    const char *data = chunk.constData();
    const qsizetype size = chunk.size();
    QByteArray &out = m_out;
    out.resize(0); // keeps the allocation when nobody else holds it
    out.reserve(m_carry.size() + size);

    qsizetype pos = 0;
    if (!m_carry.isEmpty()) {
        // The carry is the start of a packet (it begins with a sync byte): complete it.
        const qsizetype need = kPacketSize - m_carry.size();
        if (size < need) {
            m_carry.append(data, size);
            return out;
        }
        m_carry.append(data, need);
        if (keep(m_carry.constData()))
            out += m_carry;
        m_carry.clear();
        pos = need;
    }
    // Kept packets that follow one another are copied in one go.
    qsizetype runStart = -1;
    auto closeRun = [&](qsizetype end) {
        if (runStart >= 0)
            out.append(data + runStart, end - runStart);
        runStart = -1;
    };
    while (pos < size) {
        if (data[pos] != kSync) {
            // Dropped up to the next sync byte, whatever follows: the same in any split.
            closeRun(pos);
            const void *next = std::memchr(data + pos, kSync, size_t(size - pos));
            pos = next ? static_cast<const char *>(next) - data : size;
            continue;
        }
        if (size - pos < kPacketSize) {
            closeRun(pos);
            m_carry = QByteArray(data + pos, size - pos);
            return out;
        }
        if (keep(data + pos)) {
            if (runStart < 0)
                runStart = pos;
        } else {
            closeRun(pos);
        }
        pos += kPacketSize;
    }
    closeRun(pos);
    return out;
}

QByteArray TsDvbStripper::flush()
{
    QByteArray tail;
    tail.swap(m_carry);
    return tail;
}

QString TsDvbStripper::toString() const
{
    return QStringLiteral("TsDvbStripper(kept=%1, dropped=%2)").arg(m_kept).arg(m_dropped);
}
