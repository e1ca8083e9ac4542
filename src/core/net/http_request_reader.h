#pragma once
// Reads HTTP/1.1 requests from the bytes of one client connection, within fixed bounds:
// the request line and headers (the head) may take at most `maxHeadBytes`, and the body
// at most what `bodyLimit` allows for that head (0: the request may carry no body).
// Bodies come by Content-Length or chunked transfer coding (extensions and trailers dropped).
// Nothing beyond the bounds is ever buffered: a head that grows past its limit fails
// with 431 as soon as it does, a body announced or grown past its limit with 413.
//
//   HttpRequestReader reader(16 * 1024, [](const HttpRequestReader::Request &) { return 0; });
//   reader.append(socket->readAll());
//   HttpRequestReader::Request request;
//   while (reader.next(&request) == HttpRequestReader::Result::Ready) { ... }
//   if (reader.failed()) answer reader.errorStatus() and close the connection
//
// Bytes after a complete request stay buffered for the next call (pipelining).
#include "core/net/http_client.h" // HttpHeaders

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

class HttpRequestReader
{
public:
    struct Request
    {
        QByteArray method;  // as sent (methods are case-sensitive)
        QByteArray target;  // as sent: "/path?query", "*" or an absolute address
        int minorVersion = 1; // HTTP/1.<minor>
        HttpHeaders headers; // in order, every value, names as sent
        QByteArray body;
        bool keepAlive = true; // the client lets the connection carry another request

        QByteArray header(QByteArrayView name) const; // every value of the name, joined with ","
    };
    // The largest body the request with this head may carry.
    using BodyLimit = std::function<qint64(const Request &head)>;

    enum class Result { NeedMore, Ready, Failed };

    HttpRequestReader(qint64 maxHeadBytes, BodyLimit bodyLimit);

    void append(QByteArrayView bytes);
    // The next complete request, once its bytes are all there.
    Result next(Request *out);

    bool failed() const { return m_phase == Phase::Failed; }
    // 400 (malformed), 413 (body too large), 431 (head too large), 501 (transfer coding
    // not understood) or 505 (HTTP version); 0 while not failed.
    int errorStatus() const { return m_errorStatus; }
    // Some bytes of a request not yet complete have arrived.
    bool hasPartialRequest() const;

private:
    enum class Phase { Head, Body, Chunked, Failed };
    enum class ChunkStep { Size, Data, DataEnd, Trailers };

    Result fail(int status);
    Result readHead(Request *out);
    Result parseHead(QByteArrayView head);
    Result readBody(Request *out);
    Result readChunked(Request *out);
    Result finish(Request *out);
    // The next line of m_buffer from m_pos (without its line end); false while incomplete.
    bool takeLine(QByteArrayView &line);

    qint64 m_maxHeadBytes;
    BodyLimit m_bodyLimit;
    QByteArray m_buffer;
    qsizetype m_pos = 0;        // where unconsumed bytes start in m_buffer
    qsizetype m_scanned = 0;    // head bytes already searched for the blank line
    Phase m_phase = Phase::Head;
    ChunkStep m_chunkStep = ChunkStep::Size;
    Request m_request;
    qint64 m_bodyMax = 0;
    qint64 m_remaining = 0;
    qint64 m_trailerBytes = 0;
    int m_errorStatus = 0;
};
