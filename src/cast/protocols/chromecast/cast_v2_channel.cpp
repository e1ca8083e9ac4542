/*
 * Runs one TLS connection to a receiver, from handshake to shutdown. connect() waits on a shared
 * handshake outcome, then installs the socket, a new message stream and a new frame reader. From
 * then on arriving bytes pass through the reader and leave as signals of the stream, which ends
 * once, through either endStream() or close(). Signals and waits can let other code close or
 * delete the channel, so much of the code holds guarded pointers and tests them again afterwards.
 */
#include "cast/protocols/chromecast/cast_v2_channel.h"

#include "cast/core/cast_exception.h"
#include "cast/utils/completion_signal.h"
#include "core/utils/signal_wake.h"

#include <QSslSocket>
#include <chrono>

namespace {
const QString kNotConnected = QStringLiteral("Not connected. Call connect() first.");
const QString kClosed = QStringLiteral("The connection was closed");
}

CastV2Channel::CastV2Channel(QObject *parent) : QObject(parent) {}

CastV2Channel::~CastV2Channel()
{
    // abort() closes at once and drops unsent data, as a destructor can't wait the way close()
    // does.
    if (m_socket)
        m_socket->abort();
    // A connect in progress resumes from the event loop, finds the channel gone and fails.
    if (const auto handshake = std::exchange(m_handshake, nullptr))
        handshake->fail(kClosed);
}

QCoro::Task<void> CastV2Channel::connect(QString host, quint16 port, std::chrono::milliseconds limit)
{
    const QPointer<CastV2Channel> self(this);
    auto *socket = new QSslSocket(this);
    // The receiver's certificate is self-signed; accept it on this connection only.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);

    // The outcome lives in this frame, not in the channel, so the wait ends even when the
    // channel is deleted meanwhile.
    auto handshake = std::make_shared<CompletionSignal>();
    // The new outcome is in place before the older connect is failed, so that call later sees that
    // m_handshake is not its own and leaves it alone.
    if (const auto previous = std::exchange(m_handshake, handshake))
        previous->fail(kClosed);
    QPointer<QSslSocket> guard(socket);
    CompletionSignal *outcome = handshake.get();
    // With the outcome as context object, these connections end when it is destroyed, so the
    // lambdas never use a dangling pointer.
    QObject::connect(socket, &QSslSocket::encrypted, outcome, [outcome] { outcome->succeed(); });
    QObject::connect(socket, &QSslSocket::errorOccurred, outcome, [outcome, guard](QAbstractSocket::SocketError) {
        if (!outcome->isDone())
            outcome->fail(guard ? guard->errorString() : QStringLiteral("connection failed"));
    });
    QObject::connect(socket, &QSslSocket::disconnected, outcome,
                     [outcome] { outcome->fail(QStringLiteral("The remote host closed the connection")); });

    socket->connectToHostEncrypted(host, port);
    const bool settled = co_await handshake->wait(limit);
    // The handshake is over; a later abort() or error of this socket must not reach its outcome.
    if (guard)
        guard->disconnect(outcome);
    // Members must not be touched before this test, because the channel may have been deleted
    // during the wait.
    if (!self)
        throw CastSocketError(kClosed); // the socket went with the channel
    if (m_handshake == handshake)
        m_handshake.reset();

    // A handshake failed by close() or by a newer connect also lands here, so its socket is
    // dropped and never installed.
    if (!settled || handshake->failed() || !guard) {
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
        // The timeout type derives from CastSocketError, so a caller that treats it differently
        // must catch it first.
        if (!settled)
            throw CastConnectTimeout(QStringLiteral("No TLS handshake within the time limit"));
        throw CastSocketError(handshake->errorText().isEmpty() ? QStringLiteral("connection failed")
                                                                : handshake->errorText());
    }

    m_socket = socket;
    m_controller = new CastMessageStream(this);
    // A new reader drops half a frame or a failure left over from an earlier connection.
    m_reader = CastFrameReader();
    m_streamEnded = false;
    // The connections are kept so that endStream() and close() can cut exactly these.
    m_readerConnections << QObject::connect(socket, &QSslSocket::readyRead, this, &CastV2Channel::readAvailable);
    m_readerConnections << QObject::connect(socket, &QSslSocket::errorOccurred, this,
                                            [this](QAbstractSocket::SocketError err) {
                                                // The peer closing is the normal end, reported by disconnected.
                                                if (err != QAbstractSocket::RemoteHostClosedError && m_socket)
                                                    endStream(m_socket->errorString());
                                            });
    // An empty text marks an ordinary end: the stream then reports done without an error.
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
    // The sender is the fixed "sender-0" that makeTextMessage() sets; only destination and
    // namespace vary.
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
        // A slot may have closed or deleted the channel while handling the previous message, so
        // this is tested before each one; the rest of the batch is then dropped.
        if (!self || !m_controller || m_streamEnded)
            return;
        emit m_controller->message(m);
    }
    // Messages that came before the broken frame are delivered first, then the error.
    if (self && !ok)
        endStream(m_reader.errorString());
}

void CastV2Channel::endStream(const QString &error)
{
    if (m_streamEnded)
        return;
    // Set before any signal goes out, so a slot that leads back here returns at once and done is
    // not emitted twice.
    m_streamEnded = true;
    for (const auto &c : std::as_const(m_readerConnections))
        QObject::disconnect(c);
    m_readerConnections.clear();
    // A guarded copy, since a slot on error() may delete the stream before done() is due. Only
    // this copy is used from here on, no member.
    QPointer<CastMessageStream> controller = m_controller;
    if (controller && !error.isEmpty())
        emit controller->error(error);
    if (controller)
        emit controller->done();
}

QCoro::Task<void> CastV2Channel::close()
{
    if (const auto handshake = std::exchange(m_handshake, nullptr))
        handshake->fail(kClosed);
    // Cut before the socket closes, so its disconnected signal doesn't run endStream(); the end is
    // reported below instead.
    for (const auto &c : std::as_const(m_readerConnections))
        QObject::disconnect(c);
    m_readerConnections.clear();

    if (QPointer<QSslSocket> socket = m_socket) {
        // Cleared before the wait, so sendMessage() already throws while the socket is still
        // shutting down.
        m_socket = nullptr;
        socket->disconnectFromHost();
        // The socket may be closed already. Its signal would then be past, and waiting for it
        // would only use up the full second.
        if (socket && socket->state() != QAbstractSocket::UnconnectedState) {
            SignalWake disconnected(socket.data(), &QSslSocket::disconnected);
            co_await disconnected.next(std::chrono::milliseconds(1000));
        }
        // The receiver had up to one second to finish the shutdown; whatever remains is now cut
        // off.
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    if (QPointer<CastMessageStream> controller = m_controller) {
        m_controller = nullptr;
        // Skipped when endStream() has already reported the end, for example after the peer closed
        // first.
        if (!m_streamEnded) {
            m_streamEnded = true;
            emit controller->done();
        }
        if (controller)
            controller->deleteLater();
    }
}
