#pragma once
// Finds Chromecast receivers ("_googlecast._tcp.local").
#include "cast/core/device_discovery_provider.h"

class ChromecastDiscoveryProvider : public DeviceDiscoveryProvider
{
    Q_OBJECT
public:
    // Without a lookup the provider browses with its own mDNS client.
    explicit ChromecastDiscoveryProvider(MdnsLookup lookup = {}, QObject *parent = nullptr);

    CastProtocol protocol() const override { return CastProtocol::chromecast; }
    QString serviceType() const override { return QStringLiteral("_googlecast._tcp.local"); }

    static MdnsServiceStreamPtr _defaultMdnsLookup(const QString &serviceType);

protected:
    CastDevice buildDevice(const MdnsServiceInfo &info) const override { return info.toChromecastDevice(); }
    void deviceAdded(const CastDevice &device, const MdnsServiceInfo &info) override;
};
