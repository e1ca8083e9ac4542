/*
 * Converts the stored local media history between its JSON text and a list of entries, and applies
 * a newly opened file to that list. Reading is lenient: decode keeps what it can use and reports
 * the rest as error lines, while withOpened is where duplicates and surplus entries are removed.
 * No state is shared, so a caller passes the list from decode through withOpened to encode and
 * stores the resulting text.
 */
#include "apps/iptv_player/screens/local/recent_local_file.h"

#include "core/json/ordered_json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace RecentLocalFiles {
namespace {

// A stored member as text, the way the history was always read: texts as they are, numbers
// and booleans spelt out, nested values as compact JSON.
QString asText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (d == double(qint64(d)) && qAbs(d) < 1e15)
            return QString::number(qint64(d));
        // 17 significant digits are enough for a double to read back as the same value, at the
        // price of texts such as "0.10000000000000001" for 0.1.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // A missing path or name ends here as the text "null"; type and timestamp do not, because
    // textOr catches both cases first.
    return QStringLiteral("null");
}

QString textOr(const QJsonValue &v, const QString &fallback)
{
    return v.isUndefined() || v.isNull() ? fallback : asText(v);
}

} // namespace

Decoded decode(const QJsonValue &raw)
{
    Decoded out;
    // No history yet is not damage: the result has no entries and no errors.
    if (raw.isUndefined() || raw.isNull())
        return out;
    if (!raw.isString()) {
        out.errors << QStringLiteral("stored value is not a JSON text");
        return out;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(raw.toString().toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The offset counts bytes of the UTF-8 form parsed above, not characters of the stored
        // string.
        out.errors << parseError.errorString() + QStringLiteral(" at offset ") + QString::number(parseError.offset);
        return out;
    }
    if (!doc.isArray()) {
        out.errors << QStringLiteral("stored value is not a JSON array");
        return out;
    }
    const QJsonArray array = doc.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array[i].isObject()) {
            // The index counts from 0 in the stored array: [{…}, 5] gives one entry and "entry 1
            // is not a JSON object".
            out.errors << QStringLiteral("entry %1 is not a JSON object").arg(i);
            continue;
        }
        const QJsonObject o = array[i].toObject();
        out.entries.append({asText(o.value(QLatin1String("path"))), asText(o.value(QLatin1String("name"))),
                            textOr(o.value(QLatin1String("type")), QStringLiteral("video")),
                            textOr(o.value(QLatin1String("timestamp")), QString())});
    }
    return out;
}

QString encode(const QList<RecentLocalFile> &entries)
{
    OrderedJsonWriter w;
    w.beginArray();
    for (const RecentLocalFile &e : entries) {
        w.beginObject();
        w.key(QStringLiteral("path")).value(e.path);
        w.key(QStringLiteral("name")).value(e.name);
        w.key(QStringLiteral("type")).value(e.type);
        w.key(QStringLiteral("timestamp")).value(e.timestamp);
        w.endObject();
    }
    w.endArray();
    return w.toString();
}

QList<RecentLocalFile> withOpened(QList<RecentLocalFile> entries, const RecentLocalFile &entry)
{
    // Removing before prepending keeps a full list intact: reopening one of 15 entries goes 15,
    // 14, 15, while a new path makes 16 and drops the last.
    entries.removeIf([&](const RecentLocalFile &e) { return e.path == entry.path; });
    entries.prepend(entry);
    if (entries.size() > kMaxEntries)
        entries.resize(kMaxEntries);
    return entries;
}

} // namespace RecentLocalFiles
