#pragma once
// Transport-stream packets made by hand, for the tests of what the proxy does to streams.
#include <QByteArray>
#include <QList>
#include <QPair>

namespace TsPackets {

// One 188-byte packet on the PID; the payload bytes carry `fill` so packets can be told apart.
inline QByteArray packet(int pid, char fill = '\x00', bool unitStart = true, int continuity = 0)
{
    QByteArray p(188, fill);
    p[0] = 0x47;
    p[1] = char((unitStart ? 0x40 : 0x00) | ((pid >> 8) & 0x1F));
    p[2] = char(pid & 0xFF);
    p[3] = char(0x10 | (continuity & 0x0F));
    return p;
}

// A section-shaped packet for a DVB table (EIT on 0x12, TDT on 0x14): pointer 0, table id, stuffing.
inline QByteArray tablePacket(int pid, int tableId)
{
    QByteArray p = packet(pid, '\xFF');
    p[4] = 0;
    p[5] = char(tableId);
    p[6] = char(0x70);
    p[7] = char(0x05);
    return p;
}

// A table section (without CRC; a dummy CRC is appended) in one packet with pointer_field 0.
inline QByteArray sectionPacket(int pid, const QByteArray &section, int pointer = 0)
{
    QByteArray p = packet(pid, '\xFF');
    p[4] = char(pointer);
    const QByteArray body = section + QByteArray("\x00\x00\x00\x00", 4);
    for (int i = 0; i < body.size() && 5 + pointer + i < 188; ++i)
        p[5 + pointer + i] = body[i];
    return p;
}

// A PAT listing (program, PMT PID) pairs, section_length as it should be unless given.
inline QByteArray pat(const QList<QPair<int, int>> &programs, int sectionLength = -1)
{
    const int length = sectionLength >= 0 ? sectionLength : 5 + 4 * int(programs.size()) + 4;
    QByteArray s;
    s += char(0x00);
    s += char(0xB0 | ((length >> 8) & 0x0F));
    s += char(length & 0xFF);
    s += QByteArray("\x00\x01\xC1\x00\x00", 5);
    for (const auto &[program, pid] : programs) {
        s += char(program >> 8);
        s += char(program & 0xFF);
        s += char(0xE0 | (pid >> 8));
        s += char(pid & 0xFF);
    }
    return sectionPacket(0, s);
}

struct Es
{
    int type;
    int pid;
    QByteArray info; // descriptors
};

// A PMT with the streams; lengths as they should be unless given.
inline QByteArray pmt(int pmtPid, int pcrPid, const QList<Es> &streams, int sectionLength = -1, int programInfoLength = 0)
{
    QByteArray entries;
    for (const Es &e : streams) {
        entries += char(e.type);
        entries += char(0xE0 | (e.pid >> 8));
        entries += char(e.pid & 0xFF);
        entries += char(0xF0 | (e.info.size() >> 8));
        entries += char(e.info.size() & 0xFF);
        entries += e.info;
    }
    const int length = sectionLength >= 0 ? sectionLength : 9 + programInfoLength + int(entries.size()) + 4;
    QByteArray s;
    s += char(0x02);
    s += char(0xB0 | ((length >> 8) & 0x0F));
    s += char(length & 0xFF);
    s += QByteArray("\x00\x01\xC1\x00\x00", 5);
    s += char(0xE0 | (pcrPid >> 8));
    s += char(pcrPid & 0xFF);
    s += char(0xF0 | (programInfoLength >> 8));
    s += char(programInfoLength & 0xFF);
    s += QByteArray(programInfoLength, '\x05');
    s += entries;
    return sectionPacket(pmtPid, s);
}

} // namespace TsPackets
