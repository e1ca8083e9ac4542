/*
 * Appends JSON text to one buffer as the calls come, so members keep the order of the calls. One
 * comma flag serves every nesting depth: openers and keys clear it, values and closers set it, and
 * the next write consults it. Callers must pair each begin with its end and call key before each
 * member's value.
 */
#include "core/json/ordered_json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

void OrderedJsonWriter::separate()
{
    if (m_needComma)
        m_out += ',';
}

OrderedJsonWriter &OrderedJsonWriter::beginObject()
{
    separate();
    m_out += '{';
    m_needComma = false;
    return *this;
}

// Sets the flag even after an empty object, since the closed object is itself an element of what
// encloses it: an array holding {} and then 1 comes out as [{},1].
OrderedJsonWriter &OrderedJsonWriter::endObject()
{
    m_out += '}';
    m_needComma = true;
    return *this;
}

OrderedJsonWriter &OrderedJsonWriter::beginArray()
{
    separate();
    m_out += '[';
    m_needComma = false;
    return *this;
}

OrderedJsonWriter &OrderedJsonWriter::endArray()
{
    m_out += ']';
    m_needComma = true;
    return *this;
}

OrderedJsonWriter &OrderedJsonWriter::key(const QString &name)
{
    separate();
    m_out += quote(name);
    m_out += ':';
    m_needComma = false;
    return *this;
}

QByteArray OrderedJsonWriter::quote(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        // Compared unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative and
        // pass for control characters. They are copied unchanged instead.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

OrderedJsonWriter &OrderedJsonWriter::value(const QString &text)
{
    separate();
    m_out += quote(text);
    m_needComma = true;
    return *this;
}

OrderedJsonWriter &OrderedJsonWriter::value(bool b)
{
    separate();
    m_out += b ? "true" : "false";
    m_needComma = true;
    return *this;
}

OrderedJsonWriter &OrderedJsonWriter::value(qint64 n)
{
    separate();
    m_out += QByteArray::number(n);
    m_needComma = true;
    return *this;
}

OrderedJsonWriter &OrderedJsonWriter::value(double d)
{
    separate();
    if (!std::isfinite(d)) {
        m_out += "null";
    } else {
        // Shortest text that reads back to the same double, in plain notation where it is
        // readable ("100.0", not "1e+02").
        QByteArray text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        // A whole number such as 5.0 comes out as "5" and gets ".0" added; text with a point or an
        // exponent stays as it is.
        if (!text.contains('.') && !text.contains('e') && !text.contains("inf") && !text.contains("nan"))
            text += ".0";
        m_out += text;
    }
    m_needComma = true;
    return *this;
}

OrderedJsonWriter &OrderedJsonWriter::null()
{
    separate();
    m_out += "null";
    m_needComma = true;
    return *this;
}

OrderedJsonWriter &OrderedJsonWriter::json(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return null();
    case QJsonValue::Bool: return value(v.toBool());
    case QJsonValue::String: return value(v.toString());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers print without a decimal, so 3.0 gives 3 here but 3.0 through
        // value(double). The limit lies below 2^53, where doubles hold integers exactly;
        // infinities and NaN fail the test and end up as null.
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return value(qint64(d));
        return value(d);
    }
    case QJsonValue::Array:
        return raw(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return raw(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return null();
}

OrderedJsonWriter &OrderedJsonWriter::raw(const QByteArray &jsonText)
{
    separate();
    m_out += jsonText;
    m_needComma = true;
    return *this;
}
