/*
 * Stores what discovery learned about a receiver and renders it as log text or JSON, both taking
 * the address from addressText.
 */
#include "cast/core/cast_device.h"

#include "core/json/ordered_json_writer.h"

CastDevice::CastDevice(QString id, QString name, CastProtocol protocol, QHostAddress address, int port,
                       QMap<QString, QString> metadata)
    : m_id(std::move(id)), m_name(std::move(name)), m_protocol(protocol), m_address(std::move(address)),
      m_port(port), m_metadata(std::move(metadata))
{
}

QString CastDevice::addressText() const
{
    bool isV4 = false;
    const quint32 v4 = m_address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : m_address.toString();
}

QString CastDevice::toString() const
{
    return QStringLiteral("CastDevice(%1, %2, %3:%4)")
        .arg(m_name, castProtocolText(m_protocol), addressText())
        .arg(m_port);
}

QByteArray CastDevice::toJson() const
{
    OrderedJsonWriter w;
    w.beginObject()
        .key(QStringLiteral("id")).value(m_id)
        .key(QStringLiteral("name")).value(m_name)
        .key(QStringLiteral("protocol")).value(castProtocolName(m_protocol))
        .key(QStringLiteral("address")).value(addressText())
        .key(QStringLiteral("port")).value(m_port)
        .key(QStringLiteral("metadata")).beginObject();
    // QMap iterates in key order, so equal metadata gives the same bytes whatever order it was
    // inserted in.
    for (auto it = m_metadata.cbegin(); it != m_metadata.cend(); ++it)
        w.key(it.key()).value(it.value());
    // Closes the metadata object first, then the device object.
    w.endObject().endObject();
    return w.toJson();
}
