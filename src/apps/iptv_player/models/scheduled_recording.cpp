/*
 * Builds the id of a scheduled recording and converts the recording to and from JSON text. Dates
 * go through isoText and parseIso of IptvPlaylistModel, with a conversion to local time on both
 * sides, so times read from JSON are local whatever zone the text named.
 */
#include "apps/iptv_player/models/scheduled_recording.h"

#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "core/json/ordered_json_writer.h"

#include <QJsonValue>

QString ScheduledRecording::makeId(const QString &channelName, const QString &programTitle, const QDateTime &start)
{
    // The milliseconds count from the epoch, so the same instant gives the same id in any time
    // zone: 2024-01-01 10:00 UTC ends the id in "_1704103200000".
    return channelName + QLatin1Char('_') + programTitle + QLatin1Char('_') + QString::number(start.toMSecsSinceEpoch());
}

QByteArray ScheduledRecording::toJsonText() const
{
    OrderedJsonWriter w;
    w.beginObject();
    w.key(QStringLiteral("id")).value(id);
    w.key(QStringLiteral("channelName")).value(channelName);
    w.key(QStringLiteral("streamUrl")).value(streamUrl);
    w.key(QStringLiteral("programTitle")).value(programTitle);
    // Converted first because isoText would otherwise mark a UTC time with "Z". In a zone one hour
    // ahead of UTC, 10:00 UTC is stored as 11:00:00.000.
    w.key(QStringLiteral("startTime")).value(IptvPlaylistModel::isoText(startTime.toLocalTime()));
    w.key(QStringLiteral("endTime")).value(IptvPlaylistModel::isoText(endTime.toLocalTime()));
    w.key(QStringLiteral("isRecordingStarted")).value(isRecordingStarted);
    w.endObject();
    return w.toJson();
}

std::optional<ScheduledRecording> ScheduledRecording::fromJson(const QJsonObject &json, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<ScheduledRecording> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ScheduledRecording r;
    // Pairs each key with the member it fills, so one loop checks and stores them all. A failure
    // half way discards r, so no partly filled recording gets out.
    const struct { const char *key; QString *field; } texts[] = {
        {"id", &r.id}, {"channelName", &r.channelName}, {"streamUrl", &r.streamUrl}, {"programTitle", &r.programTitle}};
    for (const auto &t : texts) {
        const QJsonValue v = json.value(QLatin1String(t.key));
        if (!v.isString())
            return fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(t.key)));
        *t.field = v.toString();
    }
    const struct { const char *key; QDateTime *field; } times[] = {{"startTime", &r.startTime}, {"endTime", &r.endTime}};
    for (const auto &t : times) {
        const QJsonValue v = json.value(QLatin1String(t.key));
        if (!v.isString())
            return fail(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(t.key)));
        const QDateTime parsed = IptvPlaylistModel::parseIso(v.toString());
        if (!parsed.isValid())
            return fail(QStringLiteral("\"%1\" is not an ISO-8601 date-time: %2").arg(QLatin1String(t.key), v.toString()));
        *t.field = parsed.toLocalTime();
    }
    const QJsonValue started = json.value(QStringLiteral("isRecordingStarted"));
    // Null or a missing key leaves the member at its default, false.
    if (started.isBool())
        r.isRecordingStarted = started.toBool();
    else if (!started.isNull() && !started.isUndefined())
        return fail(QStringLiteral("\"isRecordingStarted\" is not a boolean"));
    return r;
}
