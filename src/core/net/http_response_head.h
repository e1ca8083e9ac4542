#pragma once
// The parsing half of reading an HTTP/1.1 answer, with no socket: the head line by line, the
// body's framing and chunk sizes. PlainHttpUpstream feeds it what it reads from the upstream;
// anything else (a fuzz target) can feed it any bytes.
#include "core/net/http_client.h"

#include <QByteArray>
#include <QString>
#include <optional>

class HttpResponseHead
{
public:
    enum class Step { needMore, complete, failed };

    // One line of the head, without its line end. Interim answers ("100 Continue") are
    // dropped as they end, so `complete` always means the final answer's head.
    Step addLine(const QByteArray &line);

    // The status read so far (0 before the status line).
    int status() const { return m_status; }
    const HttpHeaders &headers() const { return m_headers; }
    // Why the head was refused.
    const QString &error() const { return m_error; }

private:
    int m_status = 0;
    HttpHeaders m_headers;
    QString m_error;
};

namespace HttpResponseBody {

enum class Framing { none, length, chunked, untilClose };

struct Plan
{
    Framing framing = Framing::none;
    qint64 length = 0;               // for Framing::length
    bool dropContentLength = false;  // a length beside a transfer coding does not describe the bytes
};

// How the body of an answer to `method` with this head is delimited; none when the
// Content-Length values are invalid or disagree.
std::optional<Plan> plan(const QByteArray &method, int status, const HttpHeaders &headers);

// "1a2b;name=value" -> 0x1a2b (extensions ignored); none when malformed.
std::optional<qint64> parseChunkSize(const QByteArray &line);

} // namespace HttpResponseBody
