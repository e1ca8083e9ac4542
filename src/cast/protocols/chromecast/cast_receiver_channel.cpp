#include "cast/protocols/chromecast/cast_receiver_channel.h"

#include "cast/utils/ordered_json.h"

#include <QJsonArray>

QByteArray CastReceiverChannel::buildConnect()
{
    return OrderedJsonObject().insert("type", "CONNECT").insert("origin", OrderedJsonObject()).toJson();
}

QByteArray CastReceiverChannel::buildClose()
{
    return OrderedJsonObject().insert("type", "CLOSE").toJson();
}

QByteArray CastReceiverChannel::buildPing()
{
    return OrderedJsonObject().insert("type", "PING").toJson();
}

QByteArray CastReceiverChannel::buildLaunchWithId(const QString &appId)
{
    return OrderedJsonObject()
        .insert("type", "LAUNCH")
        .insert("appId", appId)
        .insert("requestId", nextRequestId())
        .toJson();
}

std::optional<ReceiverStatusInfo> CastReceiverChannel::parseReceiverStatus(const QJsonObject &payload)
{
    const QJsonValue statusValue = payload.value("status");
    if (!statusValue.isObject())
        return std::nullopt;
    const QJsonObject status = statusValue.toObject();
    const QJsonArray applications = status.value("applications").toArray();
    if (applications.isEmpty())
        return std::nullopt;
    const QJsonObject app = applications.first().toObject();
    const QJsonValue transportId = app.value("transportId");
    const QJsonValue sessionId = app.value("sessionId");
    if (!transportId.isString() || !sessionId.isString() || !app.value("appId").isString())
        return std::nullopt;

    ReceiverStatusInfo info;
    info.transportId = transportId.toString();
    info.sessionId = sessionId.toString();
    const QJsonValue level = status.value("volume").toObject().value("level");
    if (level.isDouble())
        info.volumeLevel = level.toDouble();
    return info;
}
