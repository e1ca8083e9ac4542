#pragma once
// Finds AirPlay receivers ("_airplay._tcp.local").
#include "cast/core/device_discovery_provider.h"

class AirPlayDiscoveryProvider : public DeviceDiscoveryProvider
{
    Q_OBJECT
public:
    // Without a lookup the provider browses with its own mDNS client.
    explicit AirPlayDiscoveryProvider(MdnsLookup lookup = {}, QObject *parent = nullptr);

    CastProtocol protocol() const override { return CastProtocol::airplay; }
    QString serviceType() const override { return QStringLiteral("_airplay._tcp.local"); }

    static MdnsServiceStreamPtr _defaultMdnsLookup(const QString &serviceType);

protected:
    CastDevice buildDevice(const MdnsServiceInfo &info) const override { return info.toAirplayDevice(); }
    void deviceAdded(const CastDevice &device, const MdnsServiceInfo &info) override;
};
