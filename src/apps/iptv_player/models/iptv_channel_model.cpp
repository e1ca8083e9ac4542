/*
 * Turns one playable entry into JSON and back. toJson and toJsonText write the same eight keys,
 * the first as an object for further handling, the second as text in a fixed key order. Values
 * that are not set are written as null, so the set of keys does not vary. fromJson is strict about
 * the name, the stream URL and the type of the favourite flag, and lenient about the other keys,
 * which fall back to none or to the live type.
 */
#include "apps/iptv_player/models/iptv_channel_model.h"

#include "core/json/ordered_json_writer.h"

#include <QJsonValue>

namespace {
// A text that is set but empty stays an empty text; only an unset one becomes null, so the two
// remain distinct after a round trip.
QJsonValue optionalText(const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }

// Optional text keys: a text is taken, anything else (absent, null, another type) gives none.
std::optional<QString> readOptionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}
} // namespace

QJsonObject IptvChannelModel::toJson() const
{
    // QJsonObject sorts its keys by name, so the order of these inserts is lost; toJsonText exists
    // for output where the order counts.
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("streamUrl"), streamUrl);
    o.insert(QStringLiteral("logoUrl"), optionalText(logoUrl));
    o.insert(QStringLiteral("category"), optionalText(category));
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("isFavorite"), isFavorite);
    o.insert(QStringLiteral("tvgId"), optionalText(tvgId));
    o.insert(QStringLiteral("tvgName"), optionalText(tvgName));
    return o;
}

QByteArray IptvChannelModel::toJsonText() const
{
    OrderedJsonWriter w;
    // Writes the value for the key just written, so each call must directly follow its key().
    auto opt = [&w](const std::optional<QString> &v) -> OrderedJsonWriter & { return v ? w.value(*v) : w.null(); };
    w.beginObject();
    w.key(QStringLiteral("name")).value(name);
    w.key(QStringLiteral("streamUrl")).value(streamUrl);
    w.key(QStringLiteral("logoUrl"));
    opt(logoUrl);
    w.key(QStringLiteral("category"));
    opt(category);
    w.key(QStringLiteral("type")).value(type);
    w.key(QStringLiteral("isFavorite")).value(isFavorite);
    w.key(QStringLiteral("tvgId"));
    opt(tvgId);
    w.key(QStringLiteral("tvgName"));
    opt(tvgName);
    w.endObject();
    return w.toJson();
}

std::optional<IptvChannelModel> IptvChannelModel::fromJson(const QJsonObject &json, bool isFavoriteArg, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<IptvChannelModel> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue url = json.value(QStringLiteral("streamUrl"));
    if (!name.isString())
        return fail(QStringLiteral("\"name\" is not a text"));
    if (!url.isString())
        return fail(QStringLiteral("\"streamUrl\" is not a text"));
    const QJsonValue fav = json.value(QStringLiteral("isFavorite"));
    // A missing key reads as undefined. Missing and null both pass and later count as false, while
    // the text "true" or the number 1 fails.
    if (!fav.isUndefined() && !fav.isNull() && !fav.isBool())
        return fail(QStringLiteral("\"isFavorite\" is not a boolean"));

    IptvChannelModel m;
    m.name = name.toString();
    m.streamUrl = url.toString();
    m.logoUrl = readOptionalText(json, QStringLiteral("logoUrl"));
    m.category = readOptionalText(json, QStringLiteral("category"));
    const QJsonValue type = json.value(QStringLiteral("type"));
    // An unknown text is kept as it is; only a missing or non-text type becomes live.
    m.type = type.isString() ? type.toString() : kTypeLive;
    // The argument can only raise the flag: true beats a stored false, but false leaves a stored
    // true in place.
    m.isFavorite = isFavoriteArg ? true : fav.toBool(false);
    m.tvgId = readOptionalText(json, QStringLiteral("tvgId"));
    m.tvgName = readOptionalText(json, QStringLiteral("tvgName"));
    return m;
}

IptvChannelModel IptvChannelModel::copyWith(bool newIsFavorite) const
{
    IptvChannelModel c = *this;
    c.isFavorite = newIsFavorite;
    return c;
}
