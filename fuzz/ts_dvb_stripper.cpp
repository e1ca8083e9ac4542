// Feeds a transport stream to the DVB table stripper in pieces whose sizes the input chooses,
// and checks that the output equals one pass over the whole body.
#include "cast/core/ts_dvb_stripper.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    // The first four bytes seed the piece sizes.
    uint32_t seed = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const QByteArray body(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4));

    TsDvbStripper once;
    QByteArray whole = once.process(body);
    whole += once.flush(); // after process: the operands of + have no set order

    TsDvbStripper pieces;
    QByteArray joined;
    for (qsizetype at = 0; at < body.size();) {
        seed = seed * 1664525u + 1013904223u;
        const qsizetype n = std::min<qsizetype>(body.size() - at, (seed >> 16) % 400);
        joined += pieces.process(body.mid(at, n));
        at += n;
    }
    joined += pieces.flush();
    if (joined != whole || pieces.kept() != once.kept() || pieces.dropped() != once.dropped())
        std::abort();
    return 0;
}
