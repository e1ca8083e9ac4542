/*
 * Builds a JSON tree and writes it as compact text, without spaces or line breaks between members.
 * Each toJson() starts an empty buffer and calls writeTo(), which appends to the buffer it is
 * given. Objects and arrays call writeTo() on their values, and a value calls it on the object or
 * array it holds, so a whole tree is written depth first into one byte array.
 */
#include "cast/utils/ordered_json.h"

#include "core/json/ordered_json_writer.h"

#include <charconv>
#include <cmath>

OrderedJsonValue::OrderedJsonValue() : m_value(nullptr) {}
OrderedJsonValue::OrderedJsonValue(std::nullptr_t) : m_value(nullptr) {}
OrderedJsonValue::OrderedJsonValue(bool value) : m_value(value) {}
OrderedJsonValue::OrderedJsonValue(int value) : m_value(qint64(value)) {}
OrderedJsonValue::OrderedJsonValue(qint64 value) : m_value(value) {}
OrderedJsonValue::OrderedJsonValue(double value) : m_value(value) {}
OrderedJsonValue::OrderedJsonValue(const QString &value) : m_value(value) {}
// Without this overload a string literal would become a bool: pointer to bool is a standard
// conversion and is preferred to the one that builds a QString.
OrderedJsonValue::OrderedJsonValue(const char *value) : m_value(QString::fromUtf8(value)) {}
// Takes a copy into a shared, read-only object. Copying the value is then cheap, and later inserts
// into the original do not show up in it.
OrderedJsonValue::OrderedJsonValue(const OrderedJsonObject &value)
    : m_value(std::make_shared<const OrderedJsonObject>(value))
{
}
OrderedJsonValue::OrderedJsonValue(const OrderedJsonArray &value)
    : m_value(std::make_shared<const OrderedJsonArray>(value))
{
}

bool OrderedJsonValue::isNull() const { return std::holds_alternative<std::nullptr_t>(m_value); }

void OrderedJsonValue::writeTo(QByteArray &out) const
{
    std::visit(
        [&out](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            // The branches test the stored type exactly; the last one serves both the object and
            // the array pointer, which have the same writeTo().
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                out += "null";
            else if constexpr (std::is_same_v<T, bool>)
                out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, qint64>)
                out += QByteArray::number(v);
            else if constexpr (std::is_same_v<T, double>)
                out += OrderedJson::formatDouble(v);
            else if constexpr (std::is_same_v<T, QString>)
                OrderedJson::writeString(out, v);
            else
                v->writeTo(out);
        },
        m_value);
}

QByteArray OrderedJsonValue::toJson() const
{
    QByteArray out;
    writeTo(out);
    return out;
}

OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonValue &value)
{
    // A linear search, which keeps the order without a second index; the cost of an insert grows
    // with the number of members. Inserting "a", "b" and then "a" again leaves "a" first, with the
    // new value.
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = value;
            return *this;
        }
    }
    m_members.append({key, value});
    return *this;
}

void OrderedJsonObject::writeTo(QByteArray &out) const
{
    out += '{';
    bool first = true;
    for (const auto &[key, value] : m_members) {
        if (!first)
            out += ',';
        first = false;
        OrderedJson::writeString(out, key);
        out += ':';
        value.writeTo(out);
    }
    out += '}';
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out;
    writeTo(out);
    return out;
}

OrderedJsonArray &OrderedJsonArray::append(const OrderedJsonValue &value)
{
    m_values.append(value);
    return *this;
}

void OrderedJsonArray::writeTo(QByteArray &out) const
{
    out += '[';
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (i)
            out += ',';
        m_values[i].writeTo(out);
    }
    out += ']';
}

QByteArray OrderedJsonArray::toJson() const
{
    QByteArray out;
    writeTo(out);
    return out;
}

namespace OrderedJson {

void writeString(QByteArray &out, const QString &text)
{
    out += OrderedJsonWriter::quote(text);
}

QByteArray formatDouble(double value)
{
    // Tested first, because to_chars would write such values as words like "nan" or "inf", which
    // no JSON parser has to accept.
    if (!std::isfinite(value))
        return "null"; // JSON has no NaN or infinity
    char buffer[64];
    // Without a format or precision, to_chars gives the shortest text that reads back exactly,
    // whatever the locale. It adds no terminating zero, so the length comes from the returned
    // pointer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QByteArray text(buffer, int(result.ptr - buffer));
    // 1.0 arrives as "1" and becomes "1.0"; "1.5" and "1e+30" already read as doubles and stay as
    // they are.
    if (!text.contains('.') && !text.contains('e') && !text.contains('E'))
        text += ".0";
    return text;
}

} // namespace OrderedJson
