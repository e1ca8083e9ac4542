/*
 * Parses an answer's head line by line, then works out from it how the body is delimited.
 * addLine() is a small state machine: status 0 means the status line is still awaited, a stored
 * error makes later calls fail as well, and an empty line ends the head. After it returns
 * complete, the status and headers are the input for plan(), and parseChunkSize() serves bodies
 * planned as chunked.
 */
#include "core/net/http_response_head.h"

HttpResponseHead::Step HttpResponseHead::addLine(const QByteArray &line)
{
    if (!m_error.isEmpty())
        return Step::failed;
    if (m_status == 0) {
        // "HTTP/1.1 200 OK"; the reason phrase may be empty.
        const QList<QByteArray> parts = line.split(' ');
        bool ok = false;
        const int status = parts.value(1).toInt(&ok);
        // The length and value checks together keep the status within 100 to 999: "99" fails on
        // its length, "099" on its value. The count is tested before parts[1] is read, since
        // indexing past the end is not allowed.
        if (!line.startsWith("HTTP/1.") || parts.size() < 2 || parts[1].size() != 3 || !ok || status < 100) {
            m_error = QStringLiteral("Malformed status line from upstream");
            return Step::failed;
        }
        m_status = status;
        return Step::needMore;
    }
    if (line.isEmpty()) {
        // 101 counts as final because the connection changes protocol after it and no other HTTP
        // answer follows. Resetting the status to 0 makes the next line parse as a status line.
        if (m_status >= 100 && m_status < 200 && m_status != 101) {
            m_status = 0; // an interim answer; the real one follows
            m_headers.clear();
            return Step::needMore;
        }
        return Step::complete;
    }
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.isEmpty()) {
        m_headers.last().second += ' ' + line.trimmed(); // an obsolete folded continuation line
        return Step::needMore;
    }
    const qsizetype colon = line.indexOf(':');
    // Refuses both a missing colon (-1) and a leading one (0), which would give an empty name.
    if (colon <= 0) {
        m_error = QStringLiteral("Malformed header line from upstream");
        return Step::failed;
    }
    m_headers.emplaceBack(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    return Step::needMore;
}

namespace HttpResponseBody {

std::optional<Plan> plan(const QByteArray &method, int status, const HttpHeaders &headers)
{
    Plan plan;
    const bool noBody = !answerCarriesBody(method == "HEAD", status);
    const QByteArray transferEncoding = joinedHeaderValue(headers, "transfer-encoding");
    const QByteArray contentLength = joinedHeaderValue(headers, "content-length");
    // Tested first, so a length announced in answer to HEAD is not taken for bytes to wait for.
    if (noBody) {
        plan.framing = Framing::none;
    } else if (!transferEncoding.isEmpty()) {
        // Chunked when it is the last coding; any other coding runs until the close.
        plan.framing = transferEncoding.split(',').last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0
                           ? Framing::chunked
                           : Framing::untilClose;
        plan.dropContentLength = true;
    } else if (!contentLength.isEmpty()) {
        // Repeated lengths must agree, or the body's end is anyone's guess.
        qint64 length = -1;
        // "5, 5" gives 5, while "5, 6" and "5," give nullopt, the latter because its empty last
        // item is no number.
        for (const QByteArray &v : contentLength.split(',')) {
            bool ok = false;
            const qint64 n = v.trimmed().toLongLong(&ok);
            if (!ok || n < 0 || (length >= 0 && n != length))
                return std::nullopt;
            length = n;
        }
        plan.framing = Framing::length;
        plan.length = length;
    } else {
        plan.framing = Framing::untilClose;
    }
    return plan;
}

std::optional<qint64> parseChunkSize(const QByteArray &line)
{
    const qsizetype semicolon = line.indexOf(';');
    const QByteArray digits = (semicolon < 0 ? line : line.left(semicolon)).trimmed();
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok, 16);
    // Fifteen hex digits are 60 bits, so an accepted size stays well inside qint64 and leaves room
    // for adding to it.
    if (!ok || size < 0 || digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    return size;
}

} // namespace HttpResponseBody
