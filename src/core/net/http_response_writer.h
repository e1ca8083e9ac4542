#pragma once
// Writes one HTTP/1.1 answer on a client connection.
//
// - writeHead() sends the status line and headers. With a known length the answer
//   carries "Content-Length" and the connection may be kept; with an unknown length
//   (-1) it carries "Connection: close" and the body ends when the connection closes.
//   The writer owns "Content-Length", "Connection" and "Transfer-Encoding": those
//   names are dropped from the headers given to it.
// - write() appends body bytes; they are swallowed for HEAD requests and for
//   statuses without a body (1xx, 204, 304).
// - end() finishes the answer (closing the connection when it must be closed);
//   abort() drops the connection at once (an error after the status was sent).
// - pendingBytes() and the bytesWritten signal are the back-pressure handles: a
//   streamer stops producing while pendingBytes() is above its limit.
//
// The writer is a child of the connection's socket, which the server deletes when the
// client goes away; everything the writer owns (a relay, a file sender) goes with it.
#include "core/net/http_client.h" // HttpHeaders

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

class HttpResponseWriter : public QObject
{
    Q_OBJECT
public:
    // closeAfter: the client asked for "Connection: close".
    HttpResponseWriter(QTcpSocket *socket, bool headRequest, bool closeAfter = false);

    void writeHead(int status, const HttpHeaders &headers = {}, qint64 contentLength = -1);
    bool write(const QByteArray &data);
    void end();
    void abort();
    // Hands what is buffered to the system now instead of on the next event-loop round
    // (keeps the process's own buffering, and the memory it touches, small for bulk relays).
    void flush();

    // Whole answer in one go: Content-Length is the body's size.
    void respond(int status, const HttpHeaders &headers = {}, const QByteArray &body = {});

    bool headersSent() const { return m_headersSent; }
    bool isHeadRequest() const { return m_head; }
    bool isFinished() const { return m_finished; }
    bool isConnected() const;
    qint64 pendingBytes() const;
    qint64 bodyBytesWritten() const { return m_bodyBytes; }
    // Close the connection after this answer (set when a request was pipelined behind it).
    void setCloseAfter() { m_closeAfter = true; }

    static QByteArray reasonPhrase(int status);
    // The error text streamers report when the client went away (an ordinary end for players).
    static QString clientClosedError() { return QStringLiteral("Client closed the connection"); }

signals:
    void bytesWritten();
    void disconnected();

private:
    QPointer<QTcpSocket> m_socket;
    bool m_head = false;
    bool m_noBody = false;
    bool m_headersSent = false;
    bool m_finished = false;
    bool m_closeAfter = false;
    qint64 m_contentLength = -1;
    qint64 m_bodyBytes = 0;
};
