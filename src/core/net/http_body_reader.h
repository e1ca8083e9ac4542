#pragma once
// The body framing of an HTTP/1.1 answer, with no socket: the bytes after the head go in as they
// arrive, the body's bytes come out, until the body ends (its Content-Length, its last chunk and
// trailers, or the connection's close) or its framing is broken. Chunk extensions and trailers
// are dropped; a chunk-size or trailer line may not exceed kMaxLineBytes. PlainHttpUpstream
// reads its socket through it; a fuzz target feeds it any bytes.
//
//   HttpBodyReader body(*HttpResponseBody::plan(method, status, headers));
//   block.resize(body.decodeInPlace(block.data(), block.size())); // block: bytes as received
//   if (body.state() == HttpBodyReader::State::failed) fail(body.error());
#include "core/net/http_response_head.h"

#include <QByteArray>
#include <QString>

class HttpBodyReader
{
public:
    enum class State { needMore, done, failed };
    static constexpr qint64 kMaxLineBytes = 8 * 1024;

    explicit HttpBodyReader(const HttpResponseBody::Plan &plan = {});

    // Reads the next `size` bytes received: the body bytes among them are moved to the front of
    // `data` (in order, in place) and their count is returned. Every byte is taken: an unfinished
    // framing line is kept here until its end comes. Bytes after the end or a failure are ignored.
    qint64 decodeInPlace(char *data, qint64 size);
    // The same, appending the body bytes to `body`.
    void decode(QByteArrayView bytes, QByteArray &body);
    // The connection closed: a body that runs until the close ends, any other unfinished one fails.
    void endOfInput();

    State state() const { return m_state; }
    // Why the body failed; empty otherwise.
    const QString &error() const { return m_error; }
    // At most this many more bytes belong to the body (-1: no bound is known yet).
    qint64 bytesLeftAtMost() const;

private:
    enum class Step { length, untilClose, chunkSize, chunkData, chunkEnd, trailers };
    enum class Line { partial, whole, tooLong };
    // Adds input from `at` to the line being read (m_line, without its line end once whole).
    Line takeLine(const char *data, qint64 size, qint64 &at, qint64 maxBytes);
    void fail(const QString &error);

    Step m_step = Step::length;
    State m_state = State::done;
    qint64 m_remaining = 0; // of the length or of the current chunk
    QByteArray m_line;
    QString m_error;
};
