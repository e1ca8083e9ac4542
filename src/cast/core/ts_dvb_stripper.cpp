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

QByteArray TsDvbStripper::process(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return {};
    // The carry is followed by the chunk. Only the first packet can straddle both: join just
    // that much, then walk the chunk in place.
    QByteArray head;
    const char *data = chunk.constData();
    qsizetype size = chunk.size();
    qsizetype headEnd = 0; // bytes of the chunk consumed through `head`
    QByteArray &out = m_out;
    out.resize(0); // keeps the allocation when nobody else holds it
    out.reserve(m_carry.size() + chunk.size());

    auto walk = [this, &out](const char *buf, qsizetype len, qsizetype pos, bool stopAtBoundary,
                             qsizetype boundary) -> qsizetype {
        // Kept packets that follow one another are copied in one go.
        qsizetype runStart = -1;
        auto closeRun = [&](qsizetype end) {
            if (runStart >= 0)
                out.append(buf + runStart, end - runStart);
            runStart = -1;
        };
        while (len - pos >= kPacketSize && !(stopAtBoundary && pos >= boundary)) {
            if (buf[pos] != kSync) {
                closeRun(pos);
                ++pos;
                const void *next = std::memchr(buf + pos, kSync, size_t(len - pos));
                pos = next ? static_cast<const char *>(next) - buf : len;
                continue;
            }
            const int pid = ((uchar(buf[pos + 1]) & 0x1F) << 8) | uchar(buf[pos + 2]);
            countPid(pid);
            if (isRemovedPid(pid)) {
                ++m_dropped;
                closeRun(pos);
            } else {
                ++m_kept;
                if (runStart < 0)
                    runStart = pos;
            }
            pos += kPacketSize;
        }
        closeRun(std::min(pos, len));
        return pos;
    };

    qsizetype pos = 0;
    if (!m_carry.isEmpty()) {
        // Every position inside the carry is handled on carry + the next packet's worth of the chunk.
        const qsizetype take = std::min<qsizetype>(size, kPacketSize);
        head = m_carry + QByteArray::fromRawData(data, take);
        const qsizetype carrySize = m_carry.size();
        m_carry.clear();
        qsizetype headPos = walk(head.constData(), head.size(), 0, true, carrySize);
        if (headPos < carrySize) {
            // Fewer than one packet in all: everything from the position waits for more.
            m_carry = head.mid(headPos);
            return out;
        }
        headEnd = headPos - carrySize;
        if (headEnd > size) {
            // A sync search ran to the end of what was joined (and so of the chunk).
            return out;
        }
        pos = headEnd;
    }
    pos = walk(data, size, pos, false, 0);
    if (pos < size)
        m_carry = QByteArray(data + pos, size - pos);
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
