// Any bytes through the JSON guide reader and the matching of a few names against the result.
#include "apps/iptv_player/parsing/json_guide_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const JsonGuideResult r =
        JsonGuideReader::_parseJsonEpgStatic(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const EpgGuide &g = *r.guide;
    for (int i = 0; i < g.lookupNameCount() && i < 8; ++i) {
        IptvChannelModel ch;
        ch.name = g.lookupName(i);
        (void)g.getEpgForChannel(ch);
        ch.name += QStringLiteral("x");
        (void)g.getEpgForChannel(ch);
    }
    return 0;
}
