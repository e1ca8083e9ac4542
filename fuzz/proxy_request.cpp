// Feeds arbitrary requests to the LAN proxy's request reading: the input holds a
// method, a request target (path and query) and a Range header, one per line; the
// first byte picks the size of the file the range is read against.
#include "core/net/byte_range.h"
#include "core/utils/iptv_proxy_request.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace IptvProxyRequest;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const qint64 sizes[] = {0, 1, 188, 1000, 5LL * 1024 * 1024 * 1024, 999999999999LL};
    if (size == 0)
        return 0;
    const qint64 fileSize = sizes[data[0] % (sizeof(sizes) / sizeof(sizes[0]))];
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QList<QByteArray> lines = input.split('\n');
    const QByteArray method = lines.value(0);
    const QByteArray target = lines.value(1);
    const QByteArray range = lines.value(2);

    (void)isAllowedMethod(method);
    const qsizetype q = target.indexOf('?');
    const QByteArray rawPath = q < 0 ? target : target.left(q);
    const QByteArray rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    const Route route = routeFor(QUrl::fromPercentEncoding(rawPath));

    const auto token = queryValue(rawQuery, QStringLiteral("token"));
    if (token && tokenMatches(token->toUtf8(), "0123456789abcdef0123456789abcdef") && token->size() != 32)
        abort(); // only the exact token may match

    if (const auto path = filePathParameter(rawQuery)) {
        const bool inside = isInsideFolder(*path, QStringLiteral("/home/u/Documents/iptv_downloads"));
        if (inside && !path->startsWith(QStringLiteral("/home/u/Documents/iptv_downloads/")))
            abort();
        (void)contentTypeFor(*path);
    }

    const ByteRange r = parseRangeHeader(range, fileSize);
    if (r.kind == ByteRange::Kind::Satisfiable && (r.first < 0 || r.first > r.last || r.last >= fileSize))
        abort(); // a served range always lies inside the file
    volatile int sink = int(route) + int(r.kind);
    (void)sink;
    return 0;
}
