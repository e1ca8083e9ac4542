#pragma once
// One programme the user asked to record: a channel, its stream, a title and
// a time window. Stored as JSON text with its keys in a fixed order.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <optional>

struct ScheduledRecording
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString channelName MEMBER channelName)
    Q_PROPERTY(QString streamUrl MEMBER streamUrl)
    Q_PROPERTY(QString programTitle MEMBER programTitle)
    Q_PROPERTY(QDateTime startTime MEMBER startTime)
    Q_PROPERTY(QDateTime endTime MEMBER endTime)
    Q_PROPERTY(bool isRecordingStarted MEMBER isRecordingStarted)
public:
    QString id;
    QString channelName;
    QString streamUrl;
    QString programTitle;
    QDateTime startTime;
    QDateTime endTime;
    bool isRecordingStarted = false;

    // "<channel>_<title>_<start in ms since the epoch>": the key schedules are found by.
    static QString makeId(const QString &channelName, const QString &programTitle, const QDateTime &start);

    // The seven keys in order; times as local ISO-8601 without a zone designator.
    QByteArray toJsonText() const;
    // The six texts are required ("startTime"/"endTime" ISO-8601); "isRecordingStarted" may be a boolean, null or absent.
    static std::optional<ScheduledRecording> fromJson(const QJsonObject &json, QString *error = nullptr);

    bool operator==(const ScheduledRecording &o) const = default;
};
Q_DECLARE_METATYPE(ScheduledRecording)
