#pragma once
// The TLS connection to one Chromecast: frames out, frames in, one broadcast stream of messages.
// Receivers present self-signed certificates, so this socket (and only this one) accepts
// whatever certificate the receiver shows.
#include "cast/protocols/chromecast/cast_framing.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <stdexcept>

#include <QSslSocket>

// A failure of the socket or the TLS handshake, with Qt's own text.
class CastSocketError : public std::runtime_error
{
public:
    explicit CastSocketError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The TCP connect and TLS handshake did not finish within their time limit.
class CastConnectTimeout : public CastSocketError
{
public:
    using CastSocketError::CastSocketError;
};

class CompletionSignal;

// The broadcast stream of one connection: messages, then at most one error, then done.
class CastMessageStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void message(const CastMessage &message);
    void error(const QString &message);
    void done();
};

class CastV2Channel : public QObject
{
    Q_OBJECT
public:
    explicit CastV2Channel(QObject *parent = nullptr);
    ~CastV2Channel() override;

    // Completes once TLS is up and frames are being read; throws CastSocketError on failure and
    // CastConnectTimeout when TCP and TLS are not up within `limit` (a peer may accept and stay silent).
    QCoro::Task<void> connect(QString host, quint16 port, std::chrono::milliseconds limit);
    // Throws StateError "Not connected. Call connect() first." when not connected.
    CastMessageStream *messageStream() const;
    // Frames and queues the message (the socket buffers; no waiting). Throws StateError when not connected.
    void sendMessage(const QString &destinationId, const QString &ns, const QByteArray &json);
    // Stops reading, closes the socket and ends the stream; a connect still in progress fails.
    // Harmless when never connected.
    QCoro::Task<void> close();

    bool isConnected() const { return m_socket != nullptr; }

    // The frame of one message: 4-byte big-endian length, then the encoded message.
    static QByteArray frameMessage(const CastMessage &message) { return CastFraming::frameMessage(message); }
    static QByteArray writeLength(quint32 length) { return CastFraming::writeLength(length); }

private:
    void readAvailable();
    void endStream(const QString &error);

    QPointer<QSslSocket> m_socket;
    QPointer<CastMessageStream> m_controller;
    std::shared_ptr<CompletionSignal> m_handshake; // while a connect is in progress
    CastFrameReader m_reader;
    QList<QMetaObject::Connection> m_readerConnections;
    bool m_streamEnded = false;
};
