/*
 * Builds the JSON requests of the media namespace and reads status reports into MediaStatusInfo.
 * Each request takes a new id from the channel's counter while it is being written, so
 * lastRequestId() names that request until the next id is drawn. Reading is static and touches no
 * counter. A report without a usable session id and player state is refused as a whole, while its
 * other members fall back to defaults.
 */
#include "cast/protocols/chromecast/cast_media_channel.h"

#include "core/json/ordered_json_writer.h"
#include "core/outside_text_bounds.h"

#include <QJsonArray>
#include <cmath>

QByteArray CastMediaChannel::buildGetStatus()
{
    return OrderedJsonWriter()
        .beginObject()
        .key(QStringLiteral("type")).value("GET_STATUS")
        .key(QStringLiteral("requestId")).value(nextRequestId())
        .endObject()
        .toJson();
}

QByteArray CastMediaChannel::buildLoad(const QString &contentId, const QString &contentType,
                                       const std::optional<QString> &title, const QList<CastMediaTrack> &tracks)
{
    OrderedJsonWriter w;
    w.beginObject()
        .key(QStringLiteral("type")).value("LOAD")
        .key(QStringLiteral("requestId")).value(nextRequestId())
        .key(QStringLiteral("media")).beginObject()
        .key(QStringLiteral("contentId")).value(contentId)
        .key(QStringLiteral("contentType")).value(contentType)
        .key(QStringLiteral("streamType")).value("BUFFERED")
        .key(QStringLiteral("metadata")).beginObject()
        .key(QStringLiteral("metadataType")).value(0)
        .key(QStringLiteral("title"));
    // The "title" key is already written and needs a value, so a missing title becomes null. An
    // empty but present title is written as an empty string.
    if (title)
        w.value(*title);
    else
        w.null();
    // Closes "metadata"; "media" stays open so that the tracks land inside it.
    w.endObject();
    if (!tracks.isEmpty()) {
        w.key(QStringLiteral("tracks")).beginArray();
        // Each track supplies its own finished JSON, which is inserted as it is and not quoted as
        // a string.
        for (const CastMediaTrack &track : tracks)
            w.raw(track.toJson());
        w.endArray();
    }
    // currentTime keeps its fraction ("0.0"): receivers read it as a double.
    return w.endObject()
        .key(QStringLiteral("autoplay")).value(true)
        .key(QStringLiteral("currentTime")).value(0.0)
        .endObject()
        .toJson();
}

namespace {
// JSON numbers arrive as doubles; an id is usable only when it is a whole number.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // 12.0 gives 12, while 12.5 gives nothing. The limit is 2^53: above it a double can't hold
    // every integer, so an id could silently turn into its neighbour. The bound also keeps the
    // cast to qint64 in range.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}
} // namespace

std::optional<MediaStatusInfo> CastMediaChannel::parseMediaStatus(const QJsonObject &payload)
{
    // toArray() gives an empty array for a missing or wrongly typed member, so those cases end
    // here too.
    const QJsonArray statuses = payload.value("status").toArray();
    if (statuses.isEmpty())
        return std::nullopt;
    // Further entries are ignored. A first entry that is not an object reads as an empty one and
    // fails the id test below.
    const QJsonObject entry = statuses.first().toObject();
    const auto id = wholeNumber(entry.value("mediaSessionId"));
    const QJsonValue playerState = entry.value("playerState");
    if (!id || !playerState.isString())
        return std::nullopt;

    MediaStatusInfo info;
    info.mediaSessionId = *id;
    info.playerState = OutsideText::line(playerState.toString());
    if (entry.value("currentTime").isDouble())
        info.currentTime = entry.value("currentTime").toDouble();
    // A missing "media" object reads as empty, so the duration stays unset, which callers can tell
    // apart from a duration of 0.
    const QJsonValue duration = entry.value("media").toObject().value("duration");
    if (duration.isDouble())
        info.duration = duration.toDouble();
    const QJsonObject volume = entry.value("volume").toObject();
    if (volume.value("level").isDouble())
        info.volumeLevel = volume.value("level").toDouble();
    // Anything but a JSON boolean counts as not muted.
    info.muted = volume.value("muted").toBool(false);
    if (entry.value("idleReason").isString())
        info.idleReason = OutsideText::line(entry.value("idleReason").toString());
    return info;
}
