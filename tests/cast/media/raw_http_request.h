#pragma once
// A raw HTTP request for the media proxy's tests: one request on a fresh connection, the whole
// answer read until the server closes, so that status, headers and body are seen as sent.
#include "test_helpers.h"

#include <QHash>
#include <QTcpSocket>
#include <QUrl>

struct Answer
{
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QString error;                         // why there is no answer
};

// One request on a fresh connection, read raw (HEAD bodies would show) until the server closes
// or `timeoutMs` runs out.
inline Answer request(const QUrl &url, const QByteArray &method = "GET", const QList<QPair<QByteArray, QByteArray>> &headers = {},
                      int timeoutMs = 60000)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState || socket.error() != -1; }, 10000)
        || socket.state() != QAbstractSocket::ConnectedState)
        return Answer{0, {}, {}, socket.errorString()};
    QByteArray req = method + " " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\nHost: "
                     + url.host().toUtf8() + "\r\nConnection: close\r\n";
    for (const auto &h : headers)
        req += h.first + ": " + h.second + "\r\n";
    socket.write(req + "\r\n");
    QByteArray raw;
    waitUntil([&] {
        raw += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, timeoutMs);
    raw += socket.readAll();
    Answer a;
    const qsizetype split = raw.indexOf("\r\n\r\n");
    if (split < 0)
        return Answer{0, {}, {}, "no answer"};
    const QList<QByteArray> lines = raw.left(split).split('\n');
    a.status = lines.value(0).split(' ').value(1).toInt();
    for (int i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            a.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    a.body = raw.mid(split + 4);
    return a;
}
