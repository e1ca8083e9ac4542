/*
 * Answers a request with a file or one range of it, without loading the whole file. begin settles
 * the status and headers, pump moves chunks until the writer has enough queued, and the writer's
 * bytesWritten signal calls pump again. Each ending goes through finish, which reports the result
 * and disposes of the sender.
 */
#include "core/net/file_sender.h"

#include "core/net/byte_range.h"
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"

void FileSender::send(const QString &path, const HttpServerRequest &request, HttpResponseWriter *writer, Options options)
{
    // No pointer is kept: the writer is the parent and deletes the sender with itself, unless
    // finish has done so earlier.
    auto *sender = new FileSender(writer, std::move(options));
    sender->begin(path, request);
}

FileSender::FileSender(HttpResponseWriter *writer, Options options)
    : QObject(writer), m_writer(writer), m_options(std::move(options))
{
    connect(writer, &HttpResponseWriter::bytesWritten, this, &FileSender::pump);
    connect(writer, &HttpResponseWriter::disconnected, this, [this] {
        if (m_remaining > 0)
            finish(false, HttpResponseWriter::clientClosedError());
    });
}

void FileSender::begin(const QString &path, const HttpServerRequest &request)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_writer->respond(500);
        finish(false, m_file.errorString());
        return;
    }
    const qint64 size = m_file.size();
    HttpHeaders headers = m_options.headers;
    headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));

    const ByteRange range = parseRangeHeader(request.header("range"), size);
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        headers.append(qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)));
        m_writer->respond(416, headers);
        // A 416 is a complete answer, so it is reported as a success.
        finish(true, {});
        return;
    }
    qint64 first = 0;
    qint64 length = size;
    int status = 200;
    if (range.kind == ByteRange::Kind::Satisfiable) {
        status = 206;
        first = range.first;
        length = range.length();
        // Bytes 800 to 999 of a 1000-byte file give "bytes 800-999/1000" and a length of 200.
        headers.append(qMakePair(QByteArray("Content-Range"), "bytes " + QByteArray::number(range.first) + '-'
                                                                  + QByteArray::number(range.last) + '/'
                                                                  + QByteArray::number(size)));
    }
    if (first > 0 && !m_file.seek(first)) {
        m_writer->respond(500);
        finish(false, m_file.errorString());
        return;
    }
    m_writer->writeHead(status, headers, length);
    // A HEAD answer announces the full length but sends no body; with nothing remaining, pump goes
    // straight to end().
    m_remaining = request.isHead() ? 0 : length;
    pump();
}

void FileSender::pump()
{
    // m_pumping keeps a bytesWritten signal emitted during write() from starting a nested loop
    // that would read the file out of turn.
    if (m_done || m_pumping || !m_writer)
        return;
    m_pumping = true;
    // The limit is tested before each read, so the queue may pass it by up to one chunk.
    while (m_remaining > 0 && m_writer && m_writer->pendingBytes() < m_options.maxPendingBytes) {
        const QByteArray chunk = m_file.read(qMin(m_remaining, m_options.chunkBytes));
        if (chunk.isEmpty()) {
            m_pumping = false;
            // The file shrank or failed under us: the announced length cannot be kept.
            m_writer->abort();
            finish(false, m_file.errorString().isEmpty() ? QStringLiteral("File ended early") : m_file.errorString());
            return;
        }
        m_remaining -= chunk.size();
        if (!m_writer->write(chunk))
            break;
    }
    m_pumping = false;
    if (m_remaining == 0 && m_writer) {
        m_writer->end();
        finish(true, {});
    }
}

void FileSender::finish(bool ok, const QString &error)
{
    if (m_done)
        return;
    // Set before the callback, so anything the callback sets off cannot report a second result.
    m_done = true;
    m_file.close();
    if (m_options.onFinished)
        m_options.onFinished(ok, error);
    // Deferred because finish can run inside pump or a signal handler that is still using this
    // object.
    deleteLater();
}
