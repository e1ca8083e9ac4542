// AirPlay replies: XML read by our tokenizer, binary ("bplist00") through libplist first, and
// the two readers of known replies.
#include "cast/protocols/airplay/plist_codec.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QVariantMap map = PlistCodec::parseReply(bytes);
    try {
        PlistCodec::parseServerInfo(map);
    } catch (const PlistFormatError &) {
    }
    try {
        PlistCodec::parsePlaybackInfo(map);
    } catch (const PlistFormatError &) {
    }
    // The same bytes with the binary signature in front.
    PlistCodec::parseReply("bplist00" + bytes);
    return 0;
}
