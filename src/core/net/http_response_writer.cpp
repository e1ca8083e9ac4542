/*
 * Writes one answer to a client socket, with flags that let the head go out once and the answer
 * finish once. writeHead() settles the framing, write() counts the body bytes it passes on, and
 * end() compares that count with the announced length to decide whether the connection can stay
 * open. Both end() and abort() schedule the writer's deletion, and its destruction is what lets
 * HttpServerConnection read the next request.
 */
#include "core/net/http_response_writer.h"

namespace {

bool isOwnedHeader(const QByteArray &name)
{
    return name.compare("content-length", Qt::CaseInsensitive) == 0
        || name.compare("connection", Qt::CaseInsensitive) == 0
        || name.compare("transfer-encoding", Qt::CaseInsensitive) == 0;
}

} // namespace

HttpResponseWriter::HttpResponseWriter(QTcpSocket *socket, bool headRequest, bool closeAfter)
    : QObject(socket), m_socket(socket), m_head(headRequest), m_closeAfter(closeAfter)
{
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpResponseWriter::bytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, &HttpResponseWriter::disconnected);
}

QByteArray HttpResponseWriter::reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 501: return "Not Implemented";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    // An unlisted status still gets a phrase: 299 gives "OK", 418 gives "Status".
    default: return status >= 200 && status < 300 ? "OK" : "Status";
    }
}

bool HttpResponseWriter::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Also 0 once the socket is gone, so a false from write() or isConnected(), not this value, tells
// that the client left.
qint64 HttpResponseWriter::pendingBytes() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

void HttpResponseWriter::writeHead(int status, const HttpHeaders &headers, qint64 contentLength)
{
    if (m_headersSent || m_finished)
        return;
    m_headersSent = true;
    m_noBody = m_head || (status >= 100 && status < 200) || status == 204 || status == 304;
    // With the default length of -1, a 200 closes the connection afterwards, for GET and HEAD
    // alike, but a 204 to a GET does not, since no body needs an end.
    m_contentLength = contentLength;
    // Without a length the end of the body is the end of the connection.
    if (contentLength < 0 && !(m_noBody && !m_head))
        m_closeAfter = true;

    QByteArray out;
    out.reserve(256);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &h : headers) {
        if (isOwnedHeader(h.first))
            continue;
        out += h.first + ": " + h.second + "\r\n";
    }
    // HEAD and 304 answers keep the length although no body follows; it describes the body that is
    // left out.
    if (contentLength >= 0 && status != 204 && !(status >= 100 && status < 200))
        out += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    // Read after the length has had its say. A setCloseAfter() that comes later no longer changes
    // the headers, but end() still honours it.
    if (m_closeAfter)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (m_socket)
        m_socket->write(out);
}

// Sends a 200 head of unknown length if none was written, which makes the connection close at the
// end. Swallowed bytes report true, so a caller streaming to a HEAD request sees no error; false
// means the answer is over, the client is gone or the socket did not take all the data.
bool HttpResponseWriter::write(const QByteArray &data)
{
    if (!m_headersSent)
        writeHead(200);
    if (m_finished || !isConnected())
        return false;
    if (m_noBody || data.isEmpty())
        return true;
    m_bodyBytes += data.size();
    return m_socket->write(data) == data.size();
}

void HttpResponseWriter::flush()
{
    if (m_socket)
        m_socket->flush();
}

void HttpResponseWriter::end()
{
    if (m_finished)
        return;
    // The explicit length of 0 lets the connection be kept, which the default -1 would not.
    if (!m_headersSent)
        writeHead(200, {}, 0);
    m_finished = true;
    // A body that fell short of its announced length cannot be repaired: close.
    if (!m_noBody && m_contentLength >= 0 && m_bodyBytes != m_contentLength)
        m_closeAfter = true;
    if (m_socket && m_closeAfter)
        m_socket->disconnectFromHost(); // sends what is still buffered, then closes
    // Deferred because end() may run inside a call or signal of this very object.
    deleteLater();
}

void HttpResponseWriter::abort()
{
    if (m_finished)
        return;
    // Set before the socket is aborted, because that can emit disconnected at once, and a slot
    // calling end() or abort() must then find nothing left to do.
    m_finished = true;
    if (m_socket)
        m_socket->abort();
    deleteLater();
}

void HttpResponseWriter::respond(int status, const HttpHeaders &headers, const QByteArray &body)
{
    if (m_headersSent || m_finished)
        return;
    // For "hello" this announces 5 and write() counts 5, so end() finds them equal and leaves the
    // connection open unless closing was already asked for.
    writeHead(status, headers, body.size());
    write(body);
    end();
}
