#pragma once
// Messages for the platform receiver (connection, heartbeat, application launch) and
// the reading of its RECEIVER_STATUS reports.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

struct ReceiverStatusInfo
{
    QString transportId;
    QString sessionId;
    double volumeLevel = 1.0;
};

class CastReceiverChannel
{
public:
    static QByteArray buildConnect();
    static QByteArray buildClose();
    static QByteArray buildPing();
    QByteArray buildLaunchWithId(const QString &appId);

    int nextRequestId() { return ++m_requestId; }

    // None when the report lists no application, or its first application lacks a
    // string transportId, sessionId or appId (such a report is unusable).
    static std::optional<ReceiverStatusInfo> parseReceiverStatus(const QJsonObject &payload);

private:
    int m_requestId = 0;
};
