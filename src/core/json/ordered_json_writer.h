#pragma once
// Writes JSON text with members in the order they are added. QJsonObject sorts
// member names and writes 0.0 as 0; stored records and protocol messages that must
// keep their order (or a literal 0.0) are written with this instead.
#include <QByteArray>
#include <QJsonValue>
#include <QString>

class OrderedJsonWriter
{
public:
    OrderedJsonWriter &beginObject();
    OrderedJsonWriter &endObject();
    OrderedJsonWriter &beginArray();
    OrderedJsonWriter &endArray();
    // Member name inside an object; the next value call writes its value.
    OrderedJsonWriter &key(const QString &name);

    OrderedJsonWriter &value(const QString &text);
    OrderedJsonWriter &value(const char *text) { return value(QString::fromUtf8(text)); }
    OrderedJsonWriter &value(bool b);
    OrderedJsonWriter &value(qint64 n);
    OrderedJsonWriter &value(int n) { return value(qint64(n)); }
    // Doubles are written with at least one decimal ("0.0", "1.5").
    OrderedJsonWriter &value(double d);
    OrderedJsonWriter &null();
    // Any QJsonValue (objects inside it are written in QJsonObject's order).
    OrderedJsonWriter &json(const QJsonValue &v);
    // Pre-built JSON text inserted as a value.
    OrderedJsonWriter &raw(const QByteArray &jsonText);

    QByteArray toJson() const { return m_out; }
    QString toString() const { return QString::fromUtf8(m_out); }

    static QByteArray quote(const QString &text);

private:
    void separate();
    QByteArray m_out;
    bool m_needComma = false;
};
