/*
 * Turns a stream of received bytes into HTTP/1.x requests, one per Ready result. The caller
 * appends bytes and calls next, which resumes in the phase where the last call stopped: head, body
 * of known length, or chunked body. m_buffer holds the input and m_pos marks how far it has been
 * used, while m_request is filled step by step and handed over only when complete. Bytes behind a
 * finished request stay buffered for the following call. A failure is final: the reader keeps its
 * error status and takes no more input.
 */
#include "core/net/http_request_reader.h"

namespace {

// A chunk-size line (with its extensions) or a trailer line longer than this is malformed.
constexpr qsizetype kMaxChunkLineBytes = 1024;

// Decides which characters a method or a field name may hold; a space, a colon or an 8-bit byte
// ends up in the default case.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Visible ASCII only: a target never holds spaces, controls or raw 8-bit bytes.
bool isTarget(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7f)
            return false;
    return true;
}

// Field values: no controls other than tab (no NUL, CR or LF inside).
bool isFieldValue(QByteArrayView text)
{
    // The cast matters where char is signed: 0xe9 would be negative there and pass for a control,
    // while as uchar it is accepted.
    for (char c : text)
        if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7f)
            return false;
    return true;
}

// Strips spaces and tabs only, so other controls at the edges of a value remain for isFieldValue
// to refuse. The result is a view into the same bytes.
QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

// Rules out signs and inner spaces, so that "+5" or "-5" never gets as far as the number
// conversion.
bool isDigits(QByteArrayView v)
{
    if (v.isEmpty())
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

QByteArray HttpRequestReader::Request::header(QByteArrayView name) const
{
    return joinedHeaderValue(headers, name);
}

HttpRequestReader::HttpRequestReader(qint64 maxHeadBytes, BodyLimit bodyLimit)
    : m_maxHeadBytes(maxHeadBytes), m_bodyLimit(std::move(bodyLimit))
{
}

void HttpRequestReader::append(QByteArrayView bytes)
{
    // Input after a failure is dropped, which keeps the buffer from growing on a connection that
    // is being given up.
    if (m_phase != Phase::Failed)
        m_buffer.append(bytes);
}

bool HttpRequestReader::hasPartialRequest() const
{
    // Within a body the answer is true even with an empty buffer, because the head has been taken
    // and more bytes are due. Between requests only unused bytes count.
    return m_phase == Phase::Body || m_phase == Phase::Chunked || m_buffer.size() > m_pos;
}

HttpRequestReader::Result HttpRequestReader::fail(int status)
{
    // Clearing the buffer invalidates every view into it, so callers return at once and do not
    // touch their line or head again.
    m_phase = Phase::Failed;
    m_errorStatus = status;
    m_buffer.clear();
    m_pos = 0;
    return Result::Failed;
}

HttpRequestReader::Result HttpRequestReader::next(Request *out)
{
    if (m_phase == Phase::Failed)
        return Result::Failed;
    // Used bytes are removed here, at the start of a call, and not while chunks are read, so views
    // from takeLine stay valid during the step that uses them. m_scanned is an offset into the
    // same buffer and has to move along.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_scanned = qMax<qsizetype>(0, m_scanned - m_pos);
        m_pos = 0;
    }
    switch (m_phase) {
    case Phase::Head: return readHead(out);
    case Phase::Body: return readBody(out);
    case Phase::Chunked: return readChunked(out);
    case Phase::Failed: break;
    }
    return Result::Failed;
}

bool HttpRequestReader::takeLine(QByteArrayView &line)
{
    // Without a line end m_pos stays put, and the next call sees the same line from its start. The
    // view returned on success lasts only until m_buffer changes.
    const qsizetype end = m_buffer.indexOf('\n', m_pos);
    if (end < 0)
        return false;
    line = QByteArrayView(m_buffer).sliced(m_pos, end - m_pos);
    if (line.endsWith('\r'))
        line.chop(1);
    m_pos = end + 1;
    return true;
}

HttpRequestReader::Result HttpRequestReader::readHead(Request *out)
{
    // Blank lines before a request line are ignored (some clients send one after a body).
    while (m_pos < m_buffer.size() && (m_buffer[m_pos] == '\r' || m_buffer[m_pos] == '\n')) {
        if (m_buffer[m_pos] == '\r' && m_pos + 1 >= m_buffer.size())
            break; // a lone CR: wait for its LF
        if (m_buffer[m_pos] == '\r' && m_buffer[m_pos + 1] != '\n')
            return fail(400);
        m_pos += m_buffer[m_pos] == '\r' ? 2 : 1;
    }
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        m_scanned = 0;
    }
    // The head ends at the first empty line: "\n\n" or "\n\r\n".
    qsizetype end = -1;
    // Steps back two bytes because the empty line may be split between appends. If 40 scanned
    // bytes ended in LF CR, the search resumes at 38, finds that LF again and can match the new
    // one.
    qsizetype from = qMax<qsizetype>(0, m_scanned - 2);
    while (true) {
        const qsizetype nl = m_buffer.indexOf('\n', from);
        if (nl < 0 || nl + 1 >= m_buffer.size())
            break;
        if (m_buffer[nl + 1] == '\n') {
            end = nl + 2;
            break;
        }
        if (m_buffer[nl + 1] == '\r') {
            if (nl + 2 >= m_buffer.size())
                break;
            if (m_buffer[nl + 2] == '\n') {
                end = nl + 3;
                break;
            }
        }
        from = nl + 1;
    }
    // An unfinished head is held to the limit as well, so a peer that never sends the empty line
    // cannot make the buffer grow on and on.
    if (end < 0) {
        m_scanned = m_buffer.size();
        if (m_buffer.size() > m_maxHeadBytes)
            return fail(431);
        return Result::NeedMore;
    }
    // A whole head can arrive in one append without passing the check above, so its own length is
    // compared too.
    if (end > m_maxHeadBytes)
        return fail(431);
    // NeedMore from parseHead means the head was accepted; it has then set the phase and the body
    // counters used below.
    if (parseHead(QByteArrayView(m_buffer).first(end)) == Result::Failed)
        return Result::Failed;
    m_pos = end;
    m_scanned = 0;
    // Goes straight on, since body bytes may already be buffered and a request without a body is
    // complete now.
    return m_phase == Phase::Chunked ? readChunked(out) : readBody(out);
}

HttpRequestReader::Result HttpRequestReader::parseHead(QByteArrayView head)
{
    m_request = Request();
    bool first = true;
    qsizetype pos = 0;
    while (pos < head.size()) {
        qsizetype nl = head.indexOf('\n', pos);
        if (nl < 0)
            nl = head.size();
        QByteArrayView line = head.sliced(pos, nl - pos);
        pos = nl + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        // After the line end is cut off, a CR still inside the line is refused instead of being
        // read as a separator.
        if (line.contains('\r'))
            return fail(400);
        if (line.isEmpty())
            break;
        if (first) {
            // "GET /path HTTP/1.1": single spaces, as sent by every client we serve.
            first = false;
            // For "GET /a HTTP/1.1" sp1 is 3 and sp2 is 6, leaving 8 characters of version. An sp1
            // of 0 would mean an empty method.
            const qsizetype sp1 = line.indexOf(' ');
            const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
            if (sp1 <= 0 || sp2 < 0 || line.indexOf(' ', sp2 + 1) >= 0)
                return fail(400);
            const QByteArrayView method = line.first(sp1);
            const QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
            const QByteArrayView version = line.sliced(sp2 + 1);
            if (!isToken(method) || !isTarget(target))
                return fail(400);
            if (version.size() != 8 || !version.startsWith("HTTP/") || version[6] != '.' || version[5] < '0'
                || version[5] > '9' || version[7] < '0' || version[7] > '9')
                return fail(400);
            // A well-formed version with another major number, such as HTTP/2.0, gets 505, while a
            // malformed one got 400 above.
            if (version[5] != '1')
                return fail(505);
            m_request.method = method.toByteArray();
            m_request.target = target.toByteArray();
            m_request.minorVersion = version[7] - '0';
            continue;
        }
        // Folded continuation lines are obsolete and a smuggling vector: refused.
        if (line.front() == ' ' || line.front() == '\t')
            return fail(400);
        const qsizetype colon = line.indexOf(':');
        // No whitespace between the name and the colon.
        if (colon <= 0 || !isToken(line.first(colon)))
            return fail(400);
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        if (!isFieldValue(value))
            return fail(400);
        m_request.headers.emplaceBack(line.first(colon).toByteArray(), value.toByteArray());
    }
    if (first)
        return fail(400);

    const QByteArray connection = m_request.header("connection").toLower();
    const bool closeAsked = connection.contains("close");
    // From minor version 1 on the connection stays open unless "close" is given; HTTP/1.0 has to
    // ask for "keep-alive". When both appear, "close" wins.
    m_request.keepAlive = m_request.minorVersion >= 1 ? !closeAsked : connection.contains("keep-alive") && !closeAsked;

    // The callback runs once the request line, fields and keepAlive are set, so the limit can
    // depend on them. No callback, or a negative answer, means that no body is accepted.
    m_bodyMax = m_bodyLimit ? qMax<qint64>(0, m_bodyLimit(m_request)) : 0;
    const QByteArray transferEncoding = m_request.header("transfer-encoding");
    // Looks for the name and not for a value: an empty Content-Length would otherwise look like a
    // missing one, whereas here it reaches the digit check and fails.
    const bool hasLength = std::any_of(m_request.headers.cbegin(), m_request.headers.cend(), [](const auto &h) {
        return h.first.compare("content-length", Qt::CaseInsensitive) == 0;
    });
    const bool hasCoding = std::any_of(m_request.headers.cbegin(), m_request.headers.cend(), [](const auto &h) {
        return h.first.compare("transfer-encoding", Qt::CaseInsensitive) == 0;
    });
    if (hasCoding) {
        // A length beside a coding, or a coding on HTTP/1.0, leaves the body's end ambiguous.
        if (hasLength || m_request.minorVersion == 0)
            return fail(400);
        const QList<QByteArray> codings = transferEncoding.split(',');
        // The last coding must mark the body's end: "chunked, gzip" gives 400. "gzip, chunked" has
        // a clear end but needs a decoder, so it gives 501 below.
        if (trimmed(codings.last()).compare("chunked", Qt::CaseInsensitive) != 0)
            return fail(400);
        if (codings.size() != 1)
            return fail(501);
        // With no body allowed, the chunked form is refused before its first size line, even if it
        // would turn out empty.
        if (m_bodyMax == 0)
            return fail(413);
        m_phase = Phase::Chunked;
        m_chunkStep = ChunkStep::Size;
        m_trailerBytes = 0;
        return Result::NeedMore;
    }
    qint64 length = 0;
    if (hasLength) {
        // Repeated lengths must agree.
        length = -1;
        for (const QByteArray &v : m_request.header("content-length").split(',')) {
            const QByteArrayView digits = trimmed(v);
            // Fifteen digits always fit a qint64, so the conversion cannot overflow. "5, 5" passes
            // as 5 and "5, 6" fails at the comparison.
            if (!isDigits(digits) || digits.size() > 15)
                return fail(400);
            const qint64 n = digits.toLongLong();
            if (length >= 0 && n != length)
                return fail(400);
            length = n;
        }
    }
    if (length > m_bodyMax)
        return fail(413);
    m_remaining = length;
    m_phase = Phase::Body;
    return Result::NeedMore;
}

HttpRequestReader::Result HttpRequestReader::readBody(Request *out)
{
    // Takes no more than the body is owed, so a following request stays in the buffer. With 10
    // bytes due and 4 present, 4 are taken and 6 remain due.
    const qint64 take = qMin<qint64>(m_remaining, m_buffer.size() - m_pos);
    if (take > 0) {
        m_request.body.append(QByteArrayView(m_buffer).sliced(m_pos, take));
        m_pos += take;
        m_remaining -= take;
    }
    if (m_remaining > 0)
        return Result::NeedMore;
    return finish(out);
}

HttpRequestReader::Result HttpRequestReader::readChunked(Request *out)
{
    QByteArrayView line;
    while (true) {
        switch (m_chunkStep) {
        case ChunkStep::Size: {
            if (!takeLine(line)) {
                // Bounds the wait for a line end; a finished line is measured separately below.
                if (m_buffer.size() - m_pos > kMaxChunkLineBytes)
                    return fail(400);
                return Result::NeedMore;
            }
            if (line.size() > kMaxChunkLineBytes)
                return fail(400);
            // "1a2b;name=value": the size in hex, then extensions we have no use for.
            const qsizetype semicolon = line.indexOf(';');
            const QByteArrayView digits = trimmed(semicolon < 0 ? line : line.first(semicolon));
            // Fifteen hex digits stay below 2^60, which leaves room for the sum with the body
            // size. Each character is checked because the conversion would also accept a sign.
            bool ok = !digits.isEmpty() && digits.size() <= 15;
            for (char c : digits)
                ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
            if (!ok)
                return fail(400);
            const qint64 size = digits.toLongLong(nullptr, 16);
            // Compares the announced size before any of its data is taken: with a limit of 100 and
            // 80 bytes held, a chunk of "1e" (30) is refused.
            if (m_request.body.size() + size > m_bodyMax)
                return fail(413);
            m_remaining = size;
            m_chunkStep = size == 0 ? ChunkStep::Trailers : ChunkStep::Data;
            break;
        }
        case ChunkStep::Data: {
            const qint64 take = qMin<qint64>(m_remaining, m_buffer.size() - m_pos);
            m_request.body.append(QByteArrayView(m_buffer).sliced(m_pos, take));
            m_pos += take;
            m_remaining -= take;
            if (m_remaining > 0)
                return Result::NeedMore;
            m_chunkStep = ChunkStep::DataEnd;
            break;
        }
        case ChunkStep::DataEnd:
            if (!takeLine(line)) {
                // One byte may be a CR whose LF is still on its way; two bytes without an LF
                // cannot be the expected line end.
                if (m_buffer.size() - m_pos >= 2)
                    return fail(400);
                return Result::NeedMore;
            }
            if (!line.isEmpty())
                return fail(400);
            m_chunkStep = ChunkStep::Size;
            break;
        case ChunkStep::Trailers:
            // Trailer fields are read and dropped; together they count as head bytes.
            if (!takeLine(line)) {
                if (m_trailerBytes + (m_buffer.size() - m_pos) > m_maxHeadBytes)
                    return fail(431);
                return Result::NeedMore;
            }
            // The 2 stands for the line end, so even very short trailer lines add up towards the
            // limit.
            m_trailerBytes += line.size() + 2;
            if (m_trailerBytes > m_maxHeadBytes)
                return fail(431);
            if (line.isEmpty())
                return finish(out);
            break;
        }
    }
}

HttpRequestReader::Result HttpRequestReader::finish(Request *out)
{
    *out = std::move(m_request);
    // Gives the moved-from request a defined, empty state. m_pos is left behind the finished
    // request, where next will cut the buffer.
    m_request = Request();
    m_phase = Phase::Head;
    m_remaining = 0;
    return Result::Ready;
}
