// Any bytes through the XMLTV reader and the matching of a few names against the result.
#include "apps/iptv_player/parsing/xmltv_guide_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // XmltvGuideReader gets its own copy of the input, moved in, so data stays whole for the date
    // parser at the end.
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto guide = XmltvGuideReader::_parseEpgStatic(std::move(bytes));
    int seen = 0;
    // Adding up the sizes makes the loop read the title and description of every programme under
    // every key.
    for (int k = 0; k < guide->keyCount(); ++k)
        for (int i = 0; i < guide->programmeCountForKey(k); ++i) {
            const auto &p = guide->programmeAt(k, i);
            seen += guide->programmeTitle(p).size() + guide->programmeDescription(p).size();
        }
    for (int i = 0; i < guide->lookupNameCount() && i < 8; ++i) {
        IptvChannelModel ch;
        // The suffix makes the name differ from the stored one, while the id is a stored key as it
        // is.
        ch.name = guide->lookupName(i) + QStringLiteral(" HD");
        ch.tvgId = guide->lookupKey(i);
        (void)guide->getEpgForChannel(ch);
    }
    (void)XmltvGuideReader::parseXmltvDateMs(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    return seen < 0;
}
