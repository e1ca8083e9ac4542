/*
 * Builds the table sections byte by byte, without their CRC, and passes them to one shared step
 * that adds the CRC, the packet header and the padding.
 */
#include "cast/core/psi_builder.h"

#include "cast/core/crc32_mpeg.h"

QByteArray PsiBuilder::_wrapPsiInTsPacket(int pid, QByteArray section)
{
    const uint32_t crc = Crc32Mpeg::compute(reinterpret_cast<const uint8_t *>(section.constData()), size_t(section.size()));
    // The CRC goes in high byte first and covers the section from its table id on, but not the
    // pointer_field, which is added later.
    for (int shift = 24; shift >= 0; shift -= 8)
        section.append(char((crc >> shift) & 0xFF));
    QByteArray packet;
    packet.reserve(TsScan::kPacketSize);
    packet.append(char(0x47));
    // 0x40 marks the start of a section; for PID 0x1000 this byte is 0x50 and the next 0x00.
    packet.append(char(0x40 | ((pid >> 8) & 0x1F)));
    packet.append(char(pid & 0xFF));
    packet.append(char(0x10));
    packet.append(char(0x00)); // pointer_field
    packet.append(section.left(TsScan::kPacketSize - 5));
    packet.append(QByteArray(TsScan::kPacketSize - packet.size(), char(0xFF)));
    return packet;
}

QByteArray PsiBuilder::buildPatPacket()
{
    // The length 0x0D counts what follows it: 5 header bytes, one 4-byte program entry and the 4
    // CRC bytes still to come.
    static const char pat[] = {0x00, char(0xB0), 0x0D, 0x00, 0x01, char(0xC1), 0x00, 0x00, 0x00, 0x01, char(0xF0), 0x00};
    return _wrapPsiInTsPacket(0, QByteArray(pat, sizeof pat));
}

QByteArray PsiBuilder::buildPmtPacket(int pcrPid, const QList<PmtStream> &streams)
{
    // Two streams give 9 + 10 + 4 = 23: fixed fields, 5 bytes per stream, CRC. A field added below
    // must be counted here too.
    const int length = 9 + 5 * int(streams.size()) + 4;
    QByteArray s;
    s.append(char(0x02));
    s.append(char(0xB0 | ((length >> 8) & 0x0F)));
    s.append(char(length & 0xFF));
    // The explicit size is needed because the literal starts with a zero byte.
    s.append("\x00\x01\xC1\x00\x00", 5);
    s.append(char(0xE0 | ((pcrPid >> 8) & 0x1F)));
    s.append(char(pcrPid & 0xFF));
    s.append("\xF0\x00", 2);
    for (const PmtStream &stream : streams) {
        s.append(char(stream.streamType));
        s.append(char(0xE0 | ((stream.pid >> 8) & 0x1F)));
        s.append(char(stream.pid & 0xFF));
        s.append("\xF0\x00", 2);
    }
    return _wrapPsiInTsPacket(kPmtPid, s);
}
