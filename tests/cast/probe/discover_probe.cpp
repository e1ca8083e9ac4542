// cast-probe discover: one 15 s discovery run with both providers; every merged list is
// printed as {"event":"devices","devices":[...]}; exits 0 when the run ends.
#include "cast/core/discovery_manager.h"
#include "cast/protocols/airplay/airplay_discovery_provider.h"
#include "cast/protocols/chromecast/chromecast_discovery_provider.h"
#include "core/json/ordered_json_writer.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {
// Runs one discovery with a Chromecast and an AirPlay provider and prints each device list it
// reports as a JSON line. The stream's devicesChanged signal drives the printing, and its finished
// signal ends the event loop, after which the manager is disposed of. The stream pointer is held
// until then, so the connections last for the whole run.
void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Lets a program reading through a pipe see each line at once.
    std::fflush(stdout);
}

void writeDevice(OrderedJsonWriter &w, const CastDevice &device)
{
    w.beginObject()
        .key("id").value(device.id())
        .key("name").value(device.name())
        .key("protocol").value(castProtocolName(device.protocol()))
        .key("address").value(device.addressText())
        .key("port").value(device.port())
        .endObject();
}
} // namespace

int runDiscoverProbe(const QStringList &)
{
    DiscoveryManager manager({std::make_shared<ChromecastDiscoveryProvider>(),
                              std::make_shared<AirPlayDiscoveryProvider>()});
    DeviceListStreamPtr stream = manager.startDiscovery();
    QObject::connect(stream.get(), &DeviceListStream::devicesChanged, [](const CastDeviceList &devices) {
        OrderedJsonWriter w;
        w.beginObject().key("event").value("devices").key("devices").beginArray();
        for (const CastDevice &device : devices)
            writeDevice(w, device);
        printLine(w.endArray().endObject().toJson());
    });
    // Queued, so that a finish reported before exec() still ends the loop; a direct quit() would
    // have no effect then.
    QObject::connect(stream.get(), &DeviceListStream::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const int code = QCoreApplication::exec();
    manager.dispose();
    return code;
}
