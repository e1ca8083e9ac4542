/*
 * Builds the JSON for connection, heartbeat and launch messages and reads the receiver's status
 * report. Only the launch request carries an id, so it alone needs an instance with its counter;
 * the rest is static. The report yields the transport and session ids of the first listed
 * application, together with the receiver's volume.
 */
#include "cast/protocols/chromecast/cast_receiver_channel.h"

#include "core/json/ordered_json_writer.h"
#include "core/outside_text_bounds.h"

#include <QJsonArray>

namespace {
// {"type":"<type>"} for the messages that carry nothing else.
QByteArray typeOnly(const char *type)
{
    return OrderedJsonWriter().beginObject().key(QStringLiteral("type")).value(type).endObject().toJson();
}
} // namespace

QByteArray CastReceiverChannel::buildConnect()
{
    // "origin" is sent as an empty object, which typeOnly() can't produce.
    return OrderedJsonWriter()
        .beginObject()
        .key(QStringLiteral("type")).value("CONNECT")
        .key(QStringLiteral("origin")).beginObject().endObject()
        .endObject()
        .toJson();
}

QByteArray CastReceiverChannel::buildClose() { return typeOnly("CLOSE"); }

QByteArray CastReceiverChannel::buildPing() { return typeOnly("PING"); }

QByteArray CastReceiverChannel::buildLaunchWithId(const QString &appId)
{
    // Every call draws a new request id, so two launches of the same application carry different
    // ids.
    return OrderedJsonWriter()
        .beginObject()
        .key(QStringLiteral("type")).value("LAUNCH")
        .key(QStringLiteral("appId")).value(appId)
        .key(QStringLiteral("requestId")).value(nextRequestId())
        .endObject()
        .toJson();
}

std::optional<ReceiverStatusInfo> CastReceiverChannel::parseReceiverStatus(const QJsonObject &payload)
{
    const QJsonValue statusValue = payload.value("status");
    if (!statusValue.isObject())
        return std::nullopt;
    const QJsonObject status = statusValue.toObject();
    // A missing or wrongly typed list reads as empty, so a report that carries only a volume gives
    // no result.
    const QJsonArray applications = status.value("applications").toArray();
    if (applications.isEmpty())
        return std::nullopt;
    const QJsonObject app = applications.first().toObject();
    const QJsonValue transportId = app.value("transportId");
    const QJsonValue sessionId = app.value("sessionId");
    // appId must be a string but is not passed on; callers don't learn from the result which
    // application is running.
    if (!transportId.isString() || !sessionId.isString() || !app.value("appId").isString())
        return std::nullopt;

    ReceiverStatusInfo info;
    info.transportId = OutsideText::line(transportId.toString());
    info.sessionId = OutsideText::line(sessionId.toString());
    // The volume sits beside the application list, not inside the application. Without a numeric
    // level the default of 1.0 stays.
    const QJsonValue level = status.value("volume").toObject().value("level");
    if (level.isDouble())
        info.volumeLevel = level.toDouble();
    return info;
}
