#pragma once
// Removes the packets of DVB service information tables (NIT, SDT, EIT, RST, TDT, DIT, SIT)
// from an MPEG transport stream that arrives in arbitrary chunks. Receivers choke on some of
// these tables; the PAT, the PMT, the elementary streams and null packets all pass.
//
// Between chunks only the start of a packet (a sync byte and fewer than 188 bytes after it) is
// held, and flush() passes it on as the body's last bytes. Every other byte that is not where
// a packet starts is dropped as soon as it is seen, up to the next sync byte: so the output of
// any split of a body equals that of one pass.
#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

class TsDvbStripper
{
public:
    static constexpr int kPacketSize = 188;
    static constexpr int kMaxFirstSeenPids = 4096;

    // Whole packets to pass on now (possibly none).
    QByteArray process(const QByteArray &chunk);
    // The carried start of a last incomplete packet; empties the carry.
    QByteArray flush();

    static bool isRemovedPid(int pid);

    qint64 kept() const { return m_kept; }
    qint64 dropped() const { return m_dropped; }
    qint64 pidCount(int pid) const { return pid >= 0 && pid < 8192 ? m_pidCounts[size_t(pid)] : 0; }
    const QList<quint16> &firstSeenPids() const { return m_firstSeenPids; }
    const QByteArray &carry() const { return m_carry; }
    // "TsDvbStripper(kept=K, dropped=D)"
    QString toString() const;

private:
    void countPid(int pid);
    // Counts the packet; false when it is one of the removed tables.
    bool keep(const char *packet);

    QByteArray m_carry;
    // The output buffer, handed out shared and reused once the caller has let go of it: a
    // fresh megabyte per chunk costs more in page faults than the stripping itself.
    QByteArray m_out;
    qint64 m_kept = 0;
    qint64 m_dropped = 0;
    std::array<quint32, 8192> m_pidCounts{}; // every PID a transport stream can name
    QList<quint16> m_firstSeenPids;
};
