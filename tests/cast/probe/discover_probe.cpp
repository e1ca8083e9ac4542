// cast-probe discover: one 15 s discovery run with both providers; every merged list is
// printed as {"event":"devices","devices":[...]}; exits 0 when the run ends.
#include "cast/core/discovery_manager.h"
#include "cast/protocols/airplay/airplay_discovery_provider.h"
#include "cast/protocols/chromecast/chromecast_discovery_provider.h"
#include "cast/utils/ordered_json.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {
void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

OrderedJsonObject deviceJson(const CastDevice &device)
{
    OrderedJsonObject json;
    json.insert("id", device.id())
        .insert("name", device.name())
        .insert("protocol", castProtocolName(device.protocol()))
        .insert("address", device.addressText())
        .insert("port", device.port());
    return json;
}
} // namespace

int runDiscoverProbe(const QStringList &)
{
    DiscoveryManager manager({std::make_shared<ChromecastDiscoveryProvider>(),
                              std::make_shared<AirPlayDiscoveryProvider>()});
    DeviceListStreamPtr stream = manager.startDiscovery();
    QObject::connect(stream.get(), &DeviceListStream::devicesChanged, [](const CastDeviceList &devices) {
        OrderedJsonArray list;
        for (const CastDevice &device : devices)
            list.append(deviceJson(device));
        OrderedJsonObject event;
        event.insert("event", "devices").insert("devices", list);
        printLine(event.toJson());
    });
    QObject::connect(stream.get(), &DeviceListStream::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const int code = QCoreApplication::exec();
    manager.dispose();
    return code;
}
