/*
 * Supplies the default mDNS lookup for Chromecast discovery and logs a device when deviceAdded()
 * is called; the header holds the service type and the device building.
 */
#include "cast/protocols/chromecast/chromecast_discovery_provider.h"

#include "cast/core/cast_log.h"
#include "cast/utils/mdns_discovery.h"

// An empty lookup is replaced here, before the base class is constructed with it.
ChromecastDiscoveryProvider::ChromecastDiscoveryProvider(MdnsLookup lookup, QObject *parent)
    : DeviceDiscoveryProvider(lookup ? std::move(lookup) : MdnsLookup(&ChromecastDiscoveryProvider::_defaultMdnsLookup),
                              parent)
{
}

MdnsServiceStreamPtr ChromecastDiscoveryProvider::_defaultMdnsLookup(const QString &serviceType)
{
    return MdnsDiscovery::discover(serviceType);
}

void ChromecastDiscoveryProvider::deviceAdded(const CastDevice &device, const MdnsServiceInfo &info)
{
    CastLog::write(QStringLiteral("ChromecastDiscovery"),
                   QStringLiteral("found %1 at %2:%3 (model %4)")
                       .arg(device.name(), info.address)
                       .arg(info.port)
                       .arg(info.txt.value(QStringLiteral("md"))));
}
