// Reads any bytes as the head of a transport-stream segment: the program table reader must
// neither crash nor read past what it was given, and every stream it reports has a PID.
#include "core/hls/hls_segment_streams.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto streams = Hls::readSegmentStreams(bytes)) {
        for (const Hls::SegmentStream &s : *streams)
            if (s.pid < 0 || s.pid > 0x1FFF || s.streamType < 0 || s.streamType > 0xFF)
                std::abort();
    }
    return 0;
}
