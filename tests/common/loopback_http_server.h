#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: each request goes to a handler
// that answers with a status, headers and body, optionally after a delay, or
// stalls (accepts and never answers).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <functional>

struct LoopbackRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    QUrl url() const { return QUrl(QString::fromUtf8("http://127.0.0.1" + target)); }
};

struct LoopbackResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    bool stall = false; // never answer
};

class LoopbackHttpServer : public QObject
{
public:
    using Handler = std::function<LoopbackResponse(const LoopbackRequest &)>;

    explicit LoopbackHttpServer(Handler handler = {}) : m_handler(std::move(handler))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                accept(s);
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    void setHandler(Handler h) { m_handler = std::move(h); }
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    QList<LoopbackRequest> requests;

private:
    void accept(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            LoopbackRequest req;
            const QList<QByteArray> lines = buffer->left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const int colon = line.indexOf(':');
                if (colon > 0)
                    req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
            }
            const int length = req.headers.value("content-length", "0").toInt();
            if (buffer->size() < end + 4 + length)
                return;
            req.body = buffer->mid(end + 4, length);
            buffer->remove(0, end + 4 + length);
            requests.append(req);
            const LoopbackResponse resp = m_handler ? m_handler(req) : LoopbackResponse{404};
            if (resp.stall)
                return;
            QPointer<QTcpSocket> guard(socket);
            auto send = [guard, resp] {
                if (!guard)
                    return;
                QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.status) + " X\r\n";
                bool hasLength = false;
                for (const auto &h : resp.headers) {
                    out += h.first + ": " + h.second + "\r\n";
                    hasLength |= h.first.toLower() == "content-length";
                }
                if (!hasLength)
                    out += "Content-Length: " + QByteArray::number(resp.body.size()) + "\r\n";
                out += "Connection: close\r\n\r\n" + resp.body;
                guard->write(out);
                guard->disconnectFromHost();
            };
            if (resp.delayMs > 0)
                QTimer::singleShot(resp.delayMs, this, send);
            else
                send();
        });
    }

    QTcpServer m_server;
    Handler m_handler;
};
