#pragma once
// A small JSON writer whose objects keep their members in insertion order and whose
// doubles keep a fraction ("0.0", "1.0"). Receivers and logs compare these texts
// literally, which QJsonObject (sorted keys, 0.0 written as 0) cannot give.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <variant>

class OrderedJsonObject;
class OrderedJsonArray;

class OrderedJsonValue
{
public:
    OrderedJsonValue(); // null
    OrderedJsonValue(std::nullptr_t);
    OrderedJsonValue(bool value);
    OrderedJsonValue(int value);
    OrderedJsonValue(qint64 value);
    OrderedJsonValue(double value);
    OrderedJsonValue(const QString &value);
    OrderedJsonValue(const char *value);
    OrderedJsonValue(const OrderedJsonObject &value);
    OrderedJsonValue(const OrderedJsonArray &value);

    bool isNull() const;
    void writeTo(QByteArray &out) const;
    QByteArray toJson() const;

private:
    using Object = std::shared_ptr<const OrderedJsonObject>;
    using Array = std::shared_ptr<const OrderedJsonArray>;
    std::variant<std::nullptr_t, bool, qint64, double, QString, Object, Array> m_value;
};

class OrderedJsonObject
{
public:
    // Adds a member at the end; a key already present is replaced in place.
    OrderedJsonObject &insert(const QString &key, const OrderedJsonValue &value);
    const QList<std::pair<QString, OrderedJsonValue>> &members() const { return m_members; }
    bool isEmpty() const { return m_members.isEmpty(); }
    void writeTo(QByteArray &out) const;
    QByteArray toJson() const;

private:
    QList<std::pair<QString, OrderedJsonValue>> m_members;
};

class OrderedJsonArray
{
public:
    OrderedJsonArray &append(const OrderedJsonValue &value);
    const QList<OrderedJsonValue> &values() const { return m_values; }
    void writeTo(QByteArray &out) const;
    QByteArray toJson() const;

private:
    QList<OrderedJsonValue> m_values;
};

namespace OrderedJson {
// A JSON string literal with quotes; non-ASCII text is written as UTF-8, control
// characters as escapes.
void writeString(QByteArray &out, const QString &text);
// Shortest text that reads back to the same double, always with a fraction or exponent.
QByteArray formatDouble(double value);
} // namespace OrderedJson
