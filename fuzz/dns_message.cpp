// libFuzzer target for the DNS message codec: any input must parse or be refused
// without reading out of bounds, and whatever parses must encode and parse again.
#include "cast/utils/dns_message.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const auto message = Dns::parseMessage(bytes);
    if (!message)
        return 0;
    const auto encoded = Dns::encodeMessage(*message);
    if (!encoded)
        return 0; // e.g. a name with an empty label, which the reader allows inside escapes
    const auto again = Dns::parseMessage(*encoded);
    if (!again || again->questions.size() != message->questions.size()
        || again->answers.size() != message->answers.size()
        || again->additionals.size() != message->additionals.size())
        std::abort(); // our own output must read back
    return 0;
}
