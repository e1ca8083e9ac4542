// Feeds arbitrary bytes to the HTTP server's request reader as one client connection
// would send them. The first byte picks how the bytes are cut into reads and the body
// limit; the reader must stay within its bounds and never fail to make progress.
#include "core/net/http_request_reader.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + (data[0] & 0x1f) * 7;
    const qint64 bodyLimit = (data[0] & 0x20) ? 64 * 1024 : 0;
    const qint64 headLimit = (data[0] & 0x40) ? 16 * 1024 : 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    HttpRequestReader reader(headLimit, [bodyLimit](const HttpRequestReader::Request &) { return bodyLimit; });
    HttpRequestReader::Request request;
    for (qsizetype at = 0; at < input.size() && !reader.failed(); at += piece) {
        reader.append(QByteArrayView(input).sliced(at, qMin(piece, input.size() - at)));
        while (reader.next(&request) == HttpRequestReader::Result::Ready) {
            if (request.body.size() > bodyLimit || request.method.isEmpty() || request.target.isEmpty())
                abort();
        }
    }
    if (reader.failed() && reader.errorStatus() < 400)
        abort();
    return 0;
}
