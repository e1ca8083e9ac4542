// Feeds arbitrary bytes as an upstream's answer to the HTTP/1.1 response reader the relay
// client uses: the head line by line, the body's framing, then a chunked body's sizes, data
// and trailers. The first byte picks the request method (a HEAD answer has no body).
#include "core/net/http_response_head.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

// The next line without its line end, as the client takes them; false when none is complete.
bool takeLine(QByteArrayView &rest, QByteArray &line)
{
    const qsizetype end = rest.indexOf('\n');
    if (end < 0)
        return false;
    line = rest.first(end).toByteArray();
    rest = rest.sliced(end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

void readChunked(QByteArrayView rest)
{
    QByteArray line;
    while (takeLine(rest, line)) {
        const std::optional<qint64> size = HttpResponseBody::parseChunkSize(line);
        if (!size)
            return;
        if (*size < 0)
            __builtin_trap();
        if (*size == 0) {
            while (takeLine(rest, line) && !line.isEmpty()) {
            } // trailers, dropped
            return;
        }
        if (*size > rest.size())
            return; // the body would go on past the input
        rest = rest.sliced(*size);
        if (!takeLine(rest, line) || !line.isEmpty())
            return; // the chunk's data must end with a line end
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray method = (data[0] & 1) ? QByteArrayLiteral("HEAD") : QByteArrayLiteral("GET");
    QByteArrayView rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    HttpResponseHead head;
    QByteArray line;
    while (takeLine(rest, line)) {
        const HttpResponseHead::Step step = head.addLine(line);
        if (step == HttpResponseHead::Step::failed) {
            if (head.error().isEmpty())
                __builtin_trap(); // a refusal always says why
            return 0;
        }
        if (step == HttpResponseHead::Step::needMore)
            continue;
        if (head.status() < 100 || head.status() > 999 || (head.status() < 200 && head.status() != 101))
            __builtin_trap(); // the final answer has a three-digit, non-interim status
        const auto plan = HttpResponseBody::plan(method, head.status(), head.headers());
        if (!plan)
            return 0;
        if (plan->length < 0 || (method == "HEAD" && plan->framing != HttpResponseBody::Framing::none))
            __builtin_trap();
        if (plan->framing == HttpResponseBody::Framing::chunked)
            readChunked(rest);
        return 0;
    }
    return 0;
}
