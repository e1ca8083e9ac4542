/*
 * Listens on a loopback port, parses the head of each request, records it and lets a handler
 * chosen by path decide the reply. The reply is then played out through timers: head, pause, then
 * either the whole body or a series of chunks. Everything runs on the event loop of the thread
 * that owns the server, so that loop must keep spinning while a client waits. Routes should be set
 * before the requests that need them arrive.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: each path answers what the
// test scripted (status, headers, body, delays, a body sent in timed pieces,
// a close-delimited body). One request per connection; the server closes it.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

struct ScriptedReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int headersDelayMs = 0;       // before the status line
    int bodyDelayMs = 0;          // between the headers and the body
    bool closeDelimited = false;  // no Content-Length: the body ends when the connection closes
    QList<QByteArray> chunks;     // when set: sent one by one, chunkIntervalMs apart, close-delimited
    int chunkIntervalMs = 0;
    // Has no effect when chunks is empty.
    bool endless = false;         // with chunks: repeat them until the client goes away
};

struct ScriptedRequest
{
    QByteArray method;
    QByteArray target;            // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names lower-cased
};

class ScriptedHttpServer : public QObject
{
public:
    using Handler = std::function<ScriptedReply(const ScriptedRequest &)>;

    ScriptedHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket *s = m_server.nextPendingConnection())
                accept(s);
        });
    }
    // Port 0 lets the system pick a free port, so port() and url() are useful only after start()
    // succeeds.
    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &pathAndQuery) const
    {
        // The path goes in last, so a percent escape in it, such as %20, is not taken for a place
        // marker.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
    }

    // Exact path (without query) → handler; a fallback handles the rest (404 when none).
    void route(const QByteArray &path, Handler handler) { m_routes.insert(path, std::move(handler)); }
    void fallback(Handler handler) { m_fallback = std::move(handler); }

    QList<ScriptedRequest> requests() const { return m_requests; }
    int requestCount(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &r : m_requests)
            if (r.target.split('?').first() == path)
                ++n;
        return n;
    }

private:
    void accept(QTcpSocket *socket)
    {
        // The head may arrive in several pieces; the lambda keeps this connection's buffer alive
        // between them.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            // Bytes that arrive after the head, such as a request body, must not trigger a second
            // answer.
            if (end < 0 || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            ScriptedRequest request;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // Recorded before the handler runs, so requestCount() called inside a handler already
            // includes the current request.
            m_requests.append(request);
            const QByteArray path = request.target.split('?').first();
            ScriptedReply reply;
            if (m_routes.contains(path))
                reply = m_routes.value(path)(request);
            else if (m_fallback)
                reply = m_fallback(request);
            else
                reply.status = 404;
            answer(socket, reply);
        });
    }

    static void later(QTcpSocket *socket, int ms, std::function<void()> f)
    {
        QPointer<QTcpSocket> guard(socket);
        // The socket is the timer's context, so deleting it cancels the call. The state check
        // drops the step when the client has left, which is also what ends an endless reply.
        QTimer::singleShot(ms, socket, [guard, f] {
            if (guard && guard->state() == QAbstractSocket::ConnectedState)
                f();
        });
    }

    void answer(QTcpSocket *socket, const ScriptedReply &reply)
    {
        // The reply is captured by value because the caller's copy is gone by the time the timer
        // fires.
        later(socket, reply.headersDelayMs, [this, socket, reply] {
            const bool streamed = !reply.chunks.isEmpty();
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
            for (const auto &h : reply.headers)
                head += h.first + ": " + h.second + "\r\n";
            // Without a length the client can find the end of the body only by the close.
            if (!streamed && !reply.closeDelimited)
                head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head);
            // Pushes the head out now, so the client can see it before the body delay ends.
            socket->flush();
            later(socket, reply.bodyDelayMs, [this, socket, reply, streamed] {
                if (streamed) {
                    sendChunk(socket, reply, 0);
                } else {
                    socket->write(reply.body);
                    // Qt closes the socket only after the pending bytes are written.
                    socket->disconnectFromHost();
                }
            });
        });
    }

    void sendChunk(QTcpSocket *socket, const ScriptedReply &reply, int index)
    {
        // With three chunks, index 3 either closes the connection or starts again at 0. The close
        // therefore comes one interval after the last chunk.
        if (index >= reply.chunks.size()) {
            if (!reply.endless) {
                socket->disconnectFromHost();
                return;
            }
            index = 0;
        }
        socket->write(reply.chunks[index]);
        later(socket, reply.chunkIntervalMs, [this, socket, reply, index] { sendChunk(socket, reply, index + 1); });
    }

    QTcpServer m_server;
    // Routing the same path again replaces its handler.
    QHash<QByteArray, Handler> m_routes;
    Handler m_fallback;
    QList<ScriptedRequest> m_requests;
};
