/*
 * Turns a playlist into JSON and back, and defines the date text that ScheduledRecording uses too.
 * isoText writes dates with milliseconds, and parseIso reads them back along with several looser
 * spellings. fromJson is all or nothing: each key is checked before a model is built, and the
 * first failing check supplies the error text.
 */
#include "apps/iptv_player/models/iptv_playlist_model.h"

#include "core/json/ordered_json_writer.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {
bool isWholeNumber(const QJsonValue &v)
{
    // Qt reports integers as doubles too, so 7 and 7.0 pass here, while 7.5 and the text "7" do
    // not.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Infinity equals its own floor, so the finite test is needed to reject it.
    return std::isfinite(d) && d == std::floor(d);
}
} // namespace

QString IptvPlaylistModel::isoText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    // Without a zone in the text, parseIso reads it as local time wherever it runs. The clock time
    // therefore survives a change of time zone, but the instant does not.
    if (dt.timeSpec() == Qt::LocalTime)
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return dt.toString(Qt::ISODateWithMs);
}

QDateTime IptvPlaylistModel::parseIso(const QString &text)
{
    // Each later attempt runs only while dt is still invalid. A zone named in the text is kept in
    // the result; without one the result is local time.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid()) {
        // Microsecond fractions ("2024-01-01T10:00:00.123456Z") are cut to milliseconds.
        static const QRegularExpression frac(QStringLiteral("^(.*T\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\d+(.*)$"));
        // The first capture ends after the third fraction digit and the second holds the zone, so
        // ".123956Z" becomes ".123Z": digits are dropped, not rounded.
        const auto m = frac.match(text);
        if (m.hasMatch())
            dt = QDateTime::fromString(m.captured(1) + m.captured(2), Qt::ISODateWithMs);
    }
    if (!dt.isValid()) {
        // A bare date.
        const QDate d = QDate::fromString(text, Qt::ISODate);
        // No zone is passed, so this is midnight local time.
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QJsonObject IptvPlaylistModel::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("userId"), userId);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("url"), url);
    o.insert(QStringLiteral("createdAt"), isoText(createdAt));
    return o;
}

QByteArray IptvPlaylistModel::toJsonText() const
{
    // The order of these calls is the order of the keys in the text.
    OrderedJsonWriter w;
    w.beginObject();
    w.key(QStringLiteral("id")).value(id);
    w.key(QStringLiteral("userId")).value(userId);
    w.key(QStringLiteral("name")).value(name);
    w.key(QStringLiteral("url")).value(url);
    w.key(QStringLiteral("createdAt")).value(isoText(createdAt));
    w.endObject();
    return w.toJson();
}

std::optional<IptvPlaylistModel> IptvPlaylistModel::fromJson(const QJsonObject &json, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<IptvPlaylistModel> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue userId = json.value(QStringLiteral("userId"));
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue url = json.value(QStringLiteral("url"));
    const QJsonValue createdAt = json.value(QStringLiteral("createdAt"));
    // A missing key reads as undefined and fails its type test, which is what makes all five keys
    // required.
    if (!isWholeNumber(id))
        return fail(QStringLiteral("\"id\" is not a whole number"));
    if (!isWholeNumber(userId))
        return fail(QStringLiteral("\"userId\" is not a whole number"));
    if (!name.isString())
        return fail(QStringLiteral("\"name\" is not a text"));
    if (!url.isString())
        return fail(QStringLiteral("\"url\" is not a text"));
    if (!createdAt.isString())
        return fail(QStringLiteral("\"createdAt\" is not a text"));
    const QDateTime dt = parseIso(createdAt.toString());
    if (!dt.isValid())
        return fail(QStringLiteral("\"createdAt\" is not an ISO-8601 date-time"));
    IptvPlaylistModel p;
    p.id = id.toInteger();
    p.userId = userId.toInteger();
    p.name = name.toString();
    p.url = url.toString();
    p.createdAt = dt;
    return p;
}
