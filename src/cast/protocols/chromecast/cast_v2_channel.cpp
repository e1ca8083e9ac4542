#include "cast/protocols/chromecast/cast_v2_channel.h"

#include "cast/core/cast_exception.h"

#include <QCoro/QCoroSignal>
#include <QSslSocket>
#include <chrono>

namespace {
const QString kNotConnected = QStringLiteral("Not connected. Call connect() first.");
}

CastV2Channel::CastV2Channel(QObject *parent) : QObject(parent) {}

CastV2Channel::~CastV2Channel()
{
    if (m_socket)
        m_socket->abort();
}

QCoro::Task<void> CastV2Channel::connect(QString host, quint16 port)
{
    auto *socket = new QSslSocket(this);
    // The receiver's certificate is self-signed; accept it on this connection only.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);

    bool settled = false;
    QString failure;
    auto settle = [&](const QString &error) {
        if (settled)
            return;
        settled = true;
        failure = error;
        emit handshakeFinished();
    };
    QPointer<QSslSocket> guard(socket);
    const auto c1 = QObject::connect(socket, &QSslSocket::encrypted, this, [&] { settle(QString()); });
    const auto c2 = QObject::connect(socket, &QSslSocket::errorOccurred, this, [&](QAbstractSocket::SocketError) {
        settle(guard ? guard->errorString() : QStringLiteral("connection failed"));
    });
    const auto c3 = QObject::connect(socket, &QSslSocket::disconnected, this,
                                     [&] { settle(QStringLiteral("The remote host closed the connection")); });

    socket->connectToHostEncrypted(host, port);
    if (!settled)
        co_await qCoro(this, &CastV2Channel::handshakeFinished);
    QObject::disconnect(c1);
    QObject::disconnect(c2);
    QObject::disconnect(c3);

    if (!failure.isEmpty() || !guard) {
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
        throw CastSocketError(failure.isEmpty() ? QStringLiteral("connection failed") : failure);
    }

    m_socket = socket;
    m_controller = new CastMessageStream(this);
    m_reader = CastFrameReader();
    m_streamEnded = false;
    m_readerConnections << QObject::connect(socket, &QSslSocket::readyRead, this, &CastV2Channel::readAvailable);
    m_readerConnections << QObject::connect(socket, &QSslSocket::errorOccurred, this,
                                            [this](QAbstractSocket::SocketError err) {
                                                // The peer closing is the normal end, reported by disconnected.
                                                if (err != QAbstractSocket::RemoteHostClosedError && m_socket)
                                                    endStream(m_socket->errorString());
                                            });
    m_readerConnections << QObject::connect(socket, &QSslSocket::disconnected, this, [this] { endStream(QString()); });
    // Bytes may have arrived together with the end of the handshake.
    if (socket->bytesAvailable() > 0)
        readAvailable();
}

CastMessageStream *CastV2Channel::messageStream() const
{
    if (!m_controller)
        throw StateError(kNotConnected);
    return m_controller;
}

void CastV2Channel::sendMessage(const QString &destinationId, const QString &ns, const QByteArray &json)
{
    if (!m_socket)
        throw StateError(kNotConnected);
    m_socket->write(CastFraming::frameMessage(CastFraming::makeTextMessage(destinationId, ns, json)));
}

void CastV2Channel::readAvailable()
{
    if (!m_socket || m_streamEnded)
        return;
    QList<CastMessage> messages;
    const bool ok = m_reader.append(m_socket->readAll(), messages);
    QPointer<CastV2Channel> self(this);
    for (const CastMessage &m : messages) {
        if (!self || !m_controller || m_streamEnded)
            return;
        emit m_controller->message(m);
    }
    if (self && !ok)
        endStream(m_reader.errorString());
}

void CastV2Channel::endStream(const QString &error)
{
    if (m_streamEnded)
        return;
    m_streamEnded = true;
    for (const auto &c : std::as_const(m_readerConnections))
        QObject::disconnect(c);
    m_readerConnections.clear();
    QPointer<CastMessageStream> controller = m_controller;
    if (controller && !error.isEmpty())
        emit controller->error(error);
    if (controller)
        emit controller->done();
}

QCoro::Task<void> CastV2Channel::close()
{
    for (const auto &c : std::as_const(m_readerConnections))
        QObject::disconnect(c);
    m_readerConnections.clear();

    if (QPointer<QSslSocket> socket = m_socket) {
        m_socket = nullptr;
        socket->disconnectFromHost();
        if (socket && socket->state() != QAbstractSocket::UnconnectedState)
            co_await qCoro(socket.data(), &QSslSocket::disconnected, std::chrono::milliseconds(1000));
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    if (QPointer<CastMessageStream> controller = m_controller) {
        m_controller = nullptr;
        if (!m_streamEnded) {
            m_streamEnded = true;
            emit controller->done();
        }
        if (controller)
            controller->deleteLater();
    }
}
