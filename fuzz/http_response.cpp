// Feeds arbitrary bytes as an upstream's answer to the HTTP/1.1 answer reading the relay client
// uses: the head line by line, the body's plan, then the body reader itself (Content-Length,
// chunked with extensions and trailers, until the close). The first byte picks the request
// method (a HEAD answer has no body) and how the body's bytes are split as they arrive: the body
// read must not depend on the split.
#include "core/net/http_body_reader.h"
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

struct BodyRead
{
    QByteArray body;
    HttpBodyReader::State state;
    QString error;
};

// The body as the reader gives it, fed in pieces of `piece` bytes (0: all at once), then closed.
BodyRead readBody(const HttpResponseBody::Plan &plan, QByteArrayView bytes, qsizetype piece)
{
    HttpBodyReader reader(plan);
    BodyRead out;
    if (piece <= 0)
        piece = bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const qint64 before = out.body.size();
        const QByteArrayView part = bytes.sliced(at, qMin(piece, bytes.size() - at));
        const qint64 limit = reader.bytesLeftAtMost();
        reader.decode(part, out.body);
        if (out.body.size() - before > part.size() || (limit >= 0 && out.body.size() - before > limit))
            __builtin_trap(); // more body than bytes in, or past the known length
    }
    const HttpBodyReader::State beforeClose = reader.state();
    reader.endOfInput();
    if (reader.state() == HttpBodyReader::State::needMore)
        __builtin_trap(); // the close always settles the body
    if (beforeClose != HttpBodyReader::State::needMore && reader.state() != beforeClose)
        __builtin_trap(); // a settled body stays as it was
    if ((reader.state() == HttpBodyReader::State::failed) == reader.error().isEmpty())
        __builtin_trap(); // a failure always says why, and only a failure
    out.state = reader.state();
    out.error = reader.error();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray method = (data[0] & 1) ? QByteArrayLiteral("HEAD") : QByteArrayLiteral("GET");
    const qsizetype piece = 1 + (data[0] >> 1); // 1 to 128 bytes at a time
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
        const BodyRead whole = readBody(*plan, rest, 0);
        const BodyRead split = readBody(*plan, rest, piece);
        if (whole.body != split.body || whole.state != split.state || whole.error != split.error)
            __builtin_trap(); // the split of the bytes changed the body
        if (plan->framing == HttpResponseBody::Framing::length && whole.state == HttpBodyReader::State::done
            && whole.body.size() != plan->length)
            __builtin_trap();
        return 0;
    }
    return 0;
}
