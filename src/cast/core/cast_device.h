#pragma once
// One receiver found on the network. Built by discovery; immutable afterwards.
#include "cast/core/cast_protocol.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

class CastDevice
{
public:
    CastDevice() = default;
    CastDevice(QString id, QString name, CastProtocol protocol, QHostAddress address, int port,
               QMap<QString, QString> metadata = {});

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    CastProtocol protocol() const { return m_protocol; }
    const QHostAddress &address() const { return m_address; }
    // Dotted IPv4 text of address().
    QString addressText() const;
    int port() const { return m_port; }
    const QMap<QString, QString> &metadata() const { return m_metadata; }

    // Receivers are the same when their ids are; name, address and TXT data are ignored.
    bool operator==(const CastDevice &other) const { return m_id == other.m_id; }
    bool operator!=(const CastDevice &other) const { return !(*this == other); }

    // "CastDevice(Living Room, CastProtocol.chromecast, 192.168.1.20:8009)"
    QString toString() const;
    // {"id","name","protocol","address","port","metadata"} in this order.
    QByteArray toJson() const;

private:
    QString m_id;
    QString m_name;
    CastProtocol m_protocol = CastProtocol::chromecast;
    QHostAddress m_address;
    int m_port = 0;
    QMap<QString, QString> m_metadata;
};

inline size_t qHash(const CastDevice &device, size_t seed = 0) { return qHash(device.id(), seed); }

using CastDeviceList = QList<CastDevice>;

Q_DECLARE_METATYPE(CastDevice)
