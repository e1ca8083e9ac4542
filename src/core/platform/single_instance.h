#pragma once
// One running copy of the app owns its preferences (the file is read once and
// rewritten whole, so two copies would overwrite each other's favourites,
// schedules and resume points). The first copy holds a lock file in the app's
// data folder and listens on a local socket beside it; a later launch finds the
// lock held and asks the running copy to bring its window forward. A lock left
// behind by a copy that died is taken over.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        Owner,          // this copy runs and answers later launches
        AnotherRunning, // a live copy holds the lock
        Unchecked,      // the lock could not be made (the folder cannot be written): this copy runs without it
    };

    // folder: the app's data folder, where the preferences live.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);

    Claim claim();
    // Asks the running copy to bring its window forward. False when it could not be reached.
    bool activateRunningCopy(int timeoutMs = 3000);
    // Start-up's decision: true when this launch runs (owner, or unchecked). Otherwise the
    // running copy was asked to come forward or, when it could not be reached, the user is
    // told that the app is already running; the caller quits.
    bool claimOrHandOver();

    QString lockFilePath() const { return m_lock.fileName(); }
    QString serverName() const { return m_serverName; }

signals:
    // A later launch asked this copy to bring its window forward.
    void activationRequested();

private:
    void listen();
    void serve(class QLocalSocket *socket);

    QString m_folder;
    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
};
