// AirPlay replies: XML read by our tokenizer, binary ("bplist00") by our binary reader (a
// reply that does not read fails with PlistUnreadable), and the two readers of known replies.
#include "cast/protocols/airplay/plist_codec.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QVariantMap map;
    try {
        map = PlistCodec::parseReply(bytes);
    } catch (const PlistUnreadable &) {
    }
    try {
        PlistCodec::parseServerInfo(map);
    } catch (const PlistFormatError &) {
    }
    try {
        PlistCodec::parsePlaybackInfo(map);
    } catch (const PlistFormatError &) {
    }
    // The same bytes with the binary signature in front.
    try {
        PlistCodec::parseReply("bplist00" + bytes);
    } catch (const PlistUnreadable &) {
    }
    return 0;
}
