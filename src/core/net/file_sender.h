#pragma once
// Sends a file from disk as an HTTP answer, in pieces, honouring one byte range.
//
// - No (usable) "Range" header: 200 with the whole file.
// - "bytes=a-b", "bytes=a-", "bytes=-n": 206 with "Content-Range: bytes a-b/size".
// - A range starting beyond the end: 416 with "Content-Range: bytes */size".
// Every answer carries "Accept-Ranges: bytes" and an exact Content-Length. Pieces are
// read only while the client connection has less than `maxPendingBytes` unwritten, so
// memory stays flat for any file size and any client speed.
//
// The caller decides which file may be served; the sender only reads it. When the file
// cannot be opened the answer is 500 and onFinished reports the error.
#include "core/net/http_client.h" // HttpHeaders

#include <QFile>
#include <QObject>
#include <QPointer>
#include <functional>

struct HttpServerRequest;
class HttpResponseWriter;

class FileSender : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        HttpHeaders headers; // added to every answer (content type, CORS, ...)
        qint64 maxPendingBytes = 1024 * 1024;
        qint64 chunkBytes = 256 * 1024;
        std::function<void(bool ok, const QString &error)> onFinished;
    };

    static void send(const QString &path, const HttpServerRequest &request, HttpResponseWriter *writer, Options options);

private:
    FileSender(HttpResponseWriter *writer, Options options);
    void begin(const QString &path, const HttpServerRequest &request);
    void pump();
    void finish(bool ok, const QString &error);

    QPointer<HttpResponseWriter> m_writer;
    Options m_options;
    QFile m_file;
    qint64 m_remaining = 0;
    bool m_done = false;
    bool m_pumping = false;
};
