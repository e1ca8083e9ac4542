#pragma once
// The HTTP requests of AirPlay video to one receiver. Each request has a whole-request
// deadline (a silent receiver would otherwise freeze polling and disconnect), redirects are not
// followed and a reply is read up to 1 MiB. A non-200 status fails with AirPlayClientException
// ("AirPlay play failed with status 500"); an expired deadline with TimeoutError ("AirPlay
// server-info timed out after 10 seconds"); other transport errors with CastException. A reply
// of the wrong kinds fails with AirPlayClientException, one that does not read at all (a
// malformed or hostile binary list) with CastException ("AirPlay server-info reply unreadable: …").
#include "cast/protocols/airplay/plist_codec.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>

struct AirPlayTimeouts
{
    std::chrono::milliseconds serverInfo{10000};
    std::chrono::milliseconds play{10000};
    std::chrono::milliseconds playbackInfo{5000};
    std::chrono::milliseconds stop{5000};
    std::chrono::milliseconds poll{1000};
};

class AirPlayClient : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxReplyBytes = 1024 * 1024;

    AirPlayClient(QString host, int port, AirPlayTimeouts timeouts = {}, QObject *parent = nullptr);

    QCoro::Task<ServerInfo> getServerInfo();
    QCoro::Task<void> play(QString url);
    QCoro::Task<PlaybackInfo> getPlaybackInfo();
    // On success the client takes a new session id.
    QCoro::Task<void> stop();
    void close() {}

    const QString &host() const { return m_host; }
    int port() const { return m_port; }
    const QString &sessionId() const { return m_sessionId; }

    // A random version-4 UUID in lower-case 8-4-4-4-12 form.
    static QString _generateUuid();

private:
    struct Reply
    {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<QByteArray> request(QString operation, QByteArray method, QString path, QByteArray contentType,
                                    QByteArray body, std::chrono::milliseconds deadline);

    QString m_host;
    int m_port;
    AirPlayTimeouts m_timeouts;
    QString m_sessionId;
};
