/*
 * Separates the body bytes of an HTTP answer from the framing around them, whatever the points at
 * which the input is cut into blocks. The constructor turns the plan into a first step, and
 * decodeInPlace goes from step to step until the block is used up or the state leaves needMore. An
 * unfinished framing line waits in m_line and the count of bytes still due in m_remaining, so the
 * next block continues there. endOfInput has to follow the connection's close, since a body
 * without a known end reaches done only there.
 */
#include "core/net/http_body_reader.h"

#include <cstring>

HttpBodyReader::HttpBodyReader(const HttpResponseBody::Plan &plan)
{
    switch (plan.framing) {
    case HttpResponseBody::Framing::none:
        break;
    case HttpResponseBody::Framing::length:
        m_step = Step::length;
        m_remaining = plan.length;
        // A length of 0 keeps the initial state, done, so such a body is over before a byte is
        // read.
        if (m_remaining > 0)
            m_state = State::needMore;
        break;
    case HttpResponseBody::Framing::chunked:
        m_step = Step::chunkSize;
        m_state = State::needMore;
        break;
    case HttpResponseBody::Framing::untilClose:
        m_step = Step::untilClose;
        m_state = State::needMore;
        break;
    }
}

qint64 HttpBodyReader::bytesLeftAtMost() const
{
    if (m_state != State::needMore)
        return 0;
    // In a chunked body m_remaining covers only the current chunk, so it gives no bound for the
    // whole.
    return m_step == Step::length ? m_remaining : -1;
}

void HttpBodyReader::fail(const QString &error)
{
    m_state = State::failed;
    m_error = error;
    m_line.clear();
}

HttpBodyReader::Line HttpBodyReader::takeLine(const char *data, qint64 size, qint64 &at, qint64 maxBytes)
{
    const void *end = std::memchr(data + at, '\n', size_t(size - at));
    const qint64 upTo = end ? static_cast<const char *>(end) - data : size;
    // Checked before the append, so m_line never outgrows maxBytes. The CR counts and the LF does
    // not: CR LF uses 1 byte of a limit of 2.
    if (m_line.size() + (upTo - at) > maxBytes)
        return Line::tooLong;
    m_line.append(data + at, upTo - at);
    at = end ? upTo + 1 : size;
    if (!end)
        return Line::partial;
    // Done on the gathered line, because the CR may have ended an earlier block.
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    return Line::whole;
}

qint64 HttpBodyReader::decodeInPlace(char *data, qint64 size)
{
    qint64 in = 0;  // next byte to read
    qint64 out = 0; // end of the body bytes moved to the front
    auto pass = [&](qint64 n) {
        // The two ranges can overlap, hence memmove. With "3", CR LF, "abc" the data is read at 3
        // and moved to 0.
        if (out != in)
            std::memmove(data + out, data + in, size_t(n));
        out += n;
        in += n;
    };
    while (in < size && m_state == State::needMore) {
        switch (m_step) {
        case Step::untilClose:
            pass(size - in);
            break;
        case Step::length:
        case Step::chunkData: {
            const qint64 n = qMin(m_remaining, size - in);
            pass(n);
            m_remaining -= n;
            if (m_remaining == 0) {
                if (m_step == Step::length)
                    m_state = State::done;
                else
                    m_step = Step::chunkEnd;
            }
            break;
        }
        case Step::chunkSize: {
            const Line line = takeLine(data, size, in, kMaxLineBytes);
            if (line == Line::partial)
                break;
            const std::optional<qint64> chunk =
                line == Line::whole ? HttpResponseBody::parseChunkSize(m_line) : std::nullopt;
            m_line.clear();
            if (!chunk) {
                fail(QStringLiteral("Malformed chunk size from upstream"));
                break;
            }
            m_remaining = *chunk;
            m_step = *chunk == 0 ? Step::trailers : Step::chunkData;
            break;
        }
        case Step::chunkEnd: {
            // The line end after a chunk's data; anything else means the size was wrong.
            const Line line = takeLine(data, size, in, 2);
            if (line == Line::partial)
                break;
            if (line == Line::tooLong || !m_line.isEmpty()) {
                fail(QStringLiteral("Malformed chunk from upstream"));
                break;
            }
            m_step = Step::chunkSize;
            break;
        }
        case Step::trailers: {
            // Trailer fields come after the head was passed on: read and dropped.
            const Line line = takeLine(data, size, in, kMaxLineBytes);
            if (line == Line::partial)
                break;
            if (line == Line::tooLong) {
                fail(QStringLiteral("Malformed trailer from upstream"));
                break;
            }
            // Leaving needMore stops the loop, so bytes behind the final empty line are not
            // counted as body.
            if (m_line.isEmpty())
                m_state = State::done;
            m_line.clear();
            break;
        }
        }
    }
    return out;
}

void HttpBodyReader::decode(QByteArrayView bytes, QByteArray &body)
{
    const qsizetype had = body.size();
    body.append(bytes.data(), bytes.size());
    // Only the appended part is decoded, then the resize cuts off what the framing took up; the
    // first `had` bytes stay as they were.
    body.resize(had + decodeInPlace(body.data() + had, bytes.size()));
}

void HttpBodyReader::endOfInput()
{
    if (m_state != State::needMore)
        return;
    if (m_step == Step::untilClose)
        m_state = State::done;
    else
        fail(QStringLiteral("Upstream closed the connection before the body ended"));
}
