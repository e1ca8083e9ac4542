/*
 * Plugs AirPlay into the shared discovery: the constructor gives the base class a lookup, and each
 * device reported to deviceAdded is logged with its model and decoded features.
 */
#include "cast/protocols/airplay/airplay_discovery_provider.h"

#include "cast/core/cast_log.h"
#include "cast/protocols/airplay/airplay_features.h"
#include "cast/utils/mdns_discovery.h"

// An empty lookup is replaced here, before the base class is built, so the base receives a
// callable one either way.
AirPlayDiscoveryProvider::AirPlayDiscoveryProvider(MdnsLookup lookup, QObject *parent)
    : DeviceDiscoveryProvider(lookup ? std::move(lookup) : MdnsLookup(&AirPlayDiscoveryProvider::_defaultMdnsLookup),
                              parent)
{
}

MdnsServiceStreamPtr AirPlayDiscoveryProvider::_defaultMdnsLookup(const QString &serviceType)
{
    return MdnsDiscovery::discover(serviceType);
}

void AirPlayDiscoveryProvider::deviceAdded(const CastDevice &device, const MdnsServiceInfo &info)
{
    // The advertised feature mask, for the diagnostic line only.
    QString features = info.txt.value(QStringLiteral("features"));
    // Presence decides, not content: a "features" entry that is there but empty still wins over
    // "ft".
    if (!info.txt.contains(QStringLiteral("features")))
        features = info.txt.value(QStringLiteral("ft"));
    CastLog::write(QStringLiteral("AirPlayDiscovery"),
                   QStringLiteral("found %1 at %2:%3 (model %4, features %5, %6)")
                       .arg(device.name(), info.address)
                       .arg(info.port)
                       .arg(info.txt.value(QStringLiteral("model")), features, AirPlayFeatures::parse(features).toString()));
}
