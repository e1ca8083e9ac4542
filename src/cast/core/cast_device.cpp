#include "cast/core/cast_device.h"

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

OrderedJsonObject CastDevice::toJson() const
{
    OrderedJsonObject metadata;
    for (auto it = m_metadata.cbegin(); it != m_metadata.cend(); ++it)
        metadata.insert(it.key(), it.value());
    OrderedJsonObject json;
    json.insert("id", m_id)
        .insert("name", m_name)
        .insert("protocol", castProtocolName(m_protocol))
        .insert("address", addressText())
        .insert("port", m_port)
        .insert("metadata", metadata);
    return json;
}
