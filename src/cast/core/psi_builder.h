#pragma once
// The PAT and PMT of a one-program transport stream (program 1, PMT on 0x1000), each in one
// packet with continuity counter 0.
#include "cast/core/ts_scan.h"

#include <QByteArray>
#include <QList>

namespace PsiBuilder {
constexpr int kPmtPid = 0x1000;

QByteArray buildPatPacket();
QByteArray buildPmtPacket(int pcrPid, const QList<PmtStream> &streams);
// The section with its CRC appended, in one packet on the PID, padded with 0xFF.
QByteArray _wrapPsiInTsPacket(int pid, QByteArray section);
} // namespace PsiBuilder
