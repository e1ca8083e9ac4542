#include "core/platform/single_instance.h"

#include "core/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace {
const QByteArray kActivate = "activate\n";

// Beside the lock when the path fits a local socket's address; a name derived from the
// folder otherwise (the system puts it in its temporary folder).
QString serverNameFor(const QString &folder)
{
    const QString inFolder = QDir(folder).absoluteFilePath(QStringLiteral("instance.sock"));
    if (inFolder.toUtf8().size() < 100)
        return inFolder;
    return QStringLiteral("viremo-")
           + QString::fromLatin1(QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}
} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent),
      m_folder(folder),
      m_serverName(serverNameFor(folder)),
      m_lock(QDir(folder).absoluteFilePath(QStringLiteral("instance.lock")))
{
    // Only a holder that is gone makes a lock stale, however long the app has run.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

SingleInstance::Claim SingleInstance::claim()
{
    QDir().mkpath(m_folder);
    if (m_lock.tryLock(0)) {
        listen();
        return Claim::Owner;
    }
    if (m_lock.error() == QLockFile::LockFailedError)
        return Claim::AnotherRunning;
    Log::console(QStringLiteral("[App] Cannot make the lock file %1: running without checking for another copy.").arg(m_lock.fileName()));
    return Claim::Unchecked;
}

void SingleInstance::listen()
{
    // The lock is ours: a socket file still there belongs to a copy that died.
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName))
        Log::console(QStringLiteral("[App] Cannot listen for later launches: ") + m_server.errorString());
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto readRequest = [this, socket] {
        if (!socket->canReadLine())
            return;
        if (socket->readLine(64) == kActivate)
            emit activationRequested();
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, readRequest);
    readRequest();
}

bool SingleInstance::activateRunningCopy(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::claimOrHandOver()
{
    switch (claim()) {
    case Claim::Owner:
    case Claim::Unchecked:
        return true;
    case Claim::AnotherRunning:
        break;
    }
    if (activateRunningCopy())
        Log::console(QStringLiteral("[App] IPTV Viremo is already running: its window was brought forward."));
    else
        Log::console(QStringLiteral("[App] IPTV Viremo is already running."));
    return false;
}
