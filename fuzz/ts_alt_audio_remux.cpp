// Cuts the input in two (video segment, audio segment) and remuxes them: every offset read
// from the tables must stay inside the data.
#include "cast/core/ts_alt_audio_remuxer.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t cut = ((size_t(data[0]) << 8 | data[1]) * (size - 2)) / 65536;
    // Exact-size copies, so that any read past an end shows.
    const QByteArray video(reinterpret_cast<const char *>(data + 2), qsizetype(cut));
    const QByteArray audio(reinterpret_cast<const char *>(data + 2 + cut), qsizetype(size - 2 - cut));
    const RemuxedSegment out = TsAltAudioRemuxer::mux(video, audio);
    if (out.packets != out.bytes.size() / 188)
        std::abort();
    return 0;
}
