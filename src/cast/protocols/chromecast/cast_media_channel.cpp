#include "cast/protocols/chromecast/cast_media_channel.h"

#include "cast/utils/ordered_json.h"

#include <QJsonArray>
#include <cmath>

QByteArray CastMediaChannel::buildGetStatus()
{
    return OrderedJsonObject().insert("type", "GET_STATUS").insert("requestId", nextRequestId()).toJson();
}

QByteArray CastMediaChannel::buildLoad(const QString &contentId, const QString &contentType,
                                       const std::optional<QString> &title, const QList<CastMediaTrack> &tracks)
{
    OrderedJsonObject metadata;
    metadata.insert("metadataType", 0);
    metadata.insert("title", title ? OrderedJsonValue(*title) : OrderedJsonValue(nullptr));

    OrderedJsonObject media;
    media.insert("contentId", contentId).insert("contentType", contentType).insert("streamType", "BUFFERED");
    media.insert("metadata", metadata);
    if (!tracks.isEmpty()) {
        OrderedJsonArray list;
        for (const CastMediaTrack &track : tracks)
            list.append(track.toJson());
        media.insert("tracks", list);
    }

    return OrderedJsonObject()
        .insert("type", "LOAD")
        .insert("requestId", nextRequestId())
        .insert("media", media)
        .insert("autoplay", true)
        .insert("currentTime", 0.0)
        .toJson();
}

namespace {
// JSON numbers arrive as doubles; an id is usable only when it is a whole number.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}
} // namespace

std::optional<MediaStatusInfo> CastMediaChannel::parseMediaStatus(const QJsonObject &payload)
{
    const QJsonArray statuses = payload.value("status").toArray();
    if (statuses.isEmpty())
        return std::nullopt;
    const QJsonObject entry = statuses.first().toObject();
    const auto id = wholeNumber(entry.value("mediaSessionId"));
    const QJsonValue playerState = entry.value("playerState");
    if (!id || !playerState.isString())
        return std::nullopt;

    MediaStatusInfo info;
    info.mediaSessionId = *id;
    info.playerState = playerState.toString();
    if (entry.value("currentTime").isDouble())
        info.currentTime = entry.value("currentTime").toDouble();
    const QJsonValue duration = entry.value("media").toObject().value("duration");
    if (duration.isDouble())
        info.duration = duration.toDouble();
    const QJsonObject volume = entry.value("volume").toObject();
    if (volume.value("level").isDouble())
        info.volumeLevel = volume.value("level").toDouble();
    info.muted = volume.value("muted").toBool(false);
    if (entry.value("idleReason").isString())
        info.idleReason = entry.value("idleReason").toString();
    return info;
}
