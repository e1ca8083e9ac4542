/*
 * Converts playlists and channels between their models and the JSON text kept in the preferences.
 * Reading goes through decode(), which unpacks the text with arrayOf() and hands each object to
 * the model's own fromJson(); writing goes through encode(). Decoding only reports damage, so the
 * caller has to call keepBackup() before it stores a new value over a damaged one.
 */
#include "apps/iptv_player/providers/stored_lists.h"

#include "core/preferences.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace StoredLists {
namespace {

// The array inside a stored value, or an error.
std::optional<QJsonArray> arrayOf(const QJsonValue &raw, QString *error)
{
    if (!raw.isString()) {
        *error = QStringLiteral("stored value is not a JSON text");
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(raw.toString().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString() + QStringLiteral(" at offset ") + QString::number(parseError.offset);
        return std::nullopt;
    }
    if (!doc.isArray()) {
        *error = QStringLiteral("stored value is not a JSON array");
        return std::nullopt;
    }
    return doc.array();
}

// An absent or null value is an empty result without errors, so a first start does not count as
// damage. The read callback returns the item, or nothing with the reason in its second argument.
template<typename T, typename Read>
Decoded<T> decode(const QJsonValue &raw, Read read)
{
    Decoded<T> out;
    if (raw.isUndefined() || raw.isNull())
        return out;
    QString error;
    const auto array = arrayOf(raw, &error);
    if (!array) {
        out.errors << error;
        return out;
    }
    int index = 0;
    for (const QJsonValue &element : *array) {
        QString why;
        std::optional<T> item;
        if (element.isObject())
            item = read(element.toObject(), &why);
        else
            why = QStringLiteral("element is not a JSON object");
        if (item)
            out.items.append(*item);
        else
            out.errors << QStringLiteral("element %1: %2").arg(index).arg(why);
        // Skipped elements are counted too, so the number in an error is the position in the
        // stored array, starting at 0.
        ++index;
    }
    return out;
}

template<typename T>
QString encode(const QList<T> &items)
{
    // The items already are JSON text, so they are joined by hand; an empty list gives "[]".
    QByteArray text = "[";
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            text += ',';
        text += items[i].toJsonText();
    }
    text += ']';
    return QString::fromUtf8(text);
}

} // namespace

Decoded<IptvPlaylistModel> decodePlaylists(const QJsonValue &raw)
{
    return decode<IptvPlaylistModel>(raw, [](const QJsonObject &o, QString *why) { return IptvPlaylistModel::fromJson(o, why); });
}

Decoded<IptvChannelModel> decodeChannels(const QJsonValue &raw, bool forceFavorite)
{
    return decode<IptvChannelModel>(raw, [forceFavorite](const QJsonObject &o, QString *why) {
        return IptvChannelModel::fromJson(o, forceFavorite, why);
    });
}

QString encodePlaylists(const QList<IptvPlaylistModel> &lists) { return encode(lists); }
QString encodeChannels(const QList<IptvChannelModel> &channels) { return encode(channels); }

QString keepBackup(Preferences &prefs, const QString &key, const QJsonValue &raw)
{
    // A JSON document can only hold an array or object at the top, so a value that is not a string
    // is wrapped: 5 is kept as "[5]".
    const QString text = raw.isString() ? raw.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{raw}).toJson(QJsonDocument::Compact));
    QString backupKey = key + QStringLiteral("_backup");
    // Finding the same text already kept ends the call, so meeting the same damage repeatedly does
    // not pile up copies. A different backup is left alone and the new one gets the time in
    // milliseconds added to its key.
    const auto existing = prefs.getString(backupKey);
    if (existing && *existing == text)
        return backupKey; // already kept
    if (prefs.contains(backupKey))
        backupKey += QLatin1Char('_') + QString::number(QDateTime::currentMSecsSinceEpoch());
    return prefs.setString(backupKey, text) ? backupKey : QString();
}

} // namespace StoredLists
