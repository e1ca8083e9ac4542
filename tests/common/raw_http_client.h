/*
 * Sends request bytes over a TCP socket and parses the answer by hand, so a test sees exactly what
 * came over the wire. Connect first, then send, then read. Received bytes collect in one buffer
 * that outlives each read, so bytes beyond one answer remain for the next. The waits spin the Qt
 * event loop, which lets a server in the same thread answer meanwhile.
 */
#pragma once
// A byte-exact HTTP/1.1 client for tests: sends a request as written and reads the
// answer (status, headers, body) without any of QNetworkAccessManager's conveniences.
#include "test_helpers.h"

#include <QByteArray>
#include <QHash>
#include <QTcpSocket>

struct RawHttpAnswer
{
    // Stays 0 when no complete head arrived.
    int status = 0;
    QByteArray head;                     // status line and headers as sent
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    bool closedByServer = false;
    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
};

class RawHttpClient
{
public:
    explicit RawHttpClient(quint16 port, const QByteArray &host = "127.0.0.1") : m_port(port), m_host(host) {}

    bool connectToServer(int timeoutMs = 10000)
    {
        m_socket.connectToHost(QString::fromLatin1(m_host), m_port);
        // A refused connection falls back to UnconnectedState, so the wait ends early instead of
        // using up the timeout; the second check then tells success from refusal.
        return waitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState
                                      || m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs)
            && m_socket.state() == QAbstractSocket::ConnectedState;
    }

    void send(const QByteArray &raw) { m_socket.write(raw); }

    // Reads one answer. A body without Content-Length is read until the server closes.
    RawHttpAnswer readAnswer(bool headRequest = false, int timeoutMs = 20000)
    {
        RawHttpAnswer a;
        auto pull = [&] {
            m_buffer += m_socket.readAll();
            return m_socket.state() != QAbstractSocket::ConnectedState;
        };
        // The timeout applies to the head and the body separately, so a slow answer can take
        // longer than timeoutMs in all.
        qsizetype headEnd = -1;
        waitUntil([&] {
            const bool closed = pull();
            headEnd = m_buffer.indexOf("\r\n\r\n");
            return headEnd >= 0 || closed;
        }, timeoutMs);
        if (headEnd < 0)
            return a;
        a.head = m_buffer.left(headEnd);
        m_buffer.remove(0, headEnd + 4);
        const QList<QByteArray> lines = a.head.split('\n');
        const QList<QByteArray> statusParts = lines.value(0).trimmed().split(' ');
        a.status = statusParts.value(1).toInt();
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Only the first colon splits, so a value may contain more; a repeated header keeps
            // its last value.
            if (colon > 0)
                a.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const bool hasLength = a.headers.contains("content-length");
        // An unreadable length converts to 0 and is then handled as no body.
        const qint64 length = a.headers.value("content-length").toLongLong();
        if (headRequest || a.status == 204 || a.status == 304 || (hasLength && length == 0)) {
            // no body
        } else if (hasLength) {
            waitUntil([&] { pull(); return m_buffer.size() >= length || m_socket.state() != QAbstractSocket::ConnectedState; },
                      timeoutMs);
            pull();
            // After a timeout or early close this is shorter than length. With length 5 and 8
            // bytes buffered, 3 stay for the next answer.
            a.body = m_buffer.left(length);
            m_buffer.remove(0, a.body.size());
        } else {
            waitUntil([&] { return pull(); }, timeoutMs);
            pull();
            a.body = m_buffer;
            m_buffer.clear();
        }
        // Bytes that arrive during this wait stay in m_buffer.
        waitUntil([&] { return pull(); }, hasLength && !a.headers.value("connection").contains("close") ? 0 : 2000);
        a.closedByServer = m_socket.state() != QAbstractSocket::ConnectedState;
        return a;
    }

    // One request on a fresh connection.
    static RawHttpAnswer exchange(quint16 port, const QByteArray &raw, bool headRequest = false, int timeoutMs = 20000)
    {
        RawHttpClient c(port);
        if (!c.connectToServer())
            return {};
        c.send(raw);
        return c.readAnswer(headRequest, timeoutMs);
    }

    static RawHttpAnswer get(quint16 port, const QByteArray &target, const QByteArray &extraHeaders = {})
    {
        // extraHeaders must end each header with CRLF, because the blank line follows directly.
        return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
    }

    QTcpSocket &socket() { return m_socket; }

private:
    quint16 m_port;
    QByteArray m_host;
    QTcpSocket m_socket;
    QByteArray m_buffer;
};
