/*
 * Runs one browse at a time and turns the services it reports into a growing device list.
 * startDiscovery ends any earlier run, opens a new output stream and connects the browse to it.
 * Each new device then passes through onServiceFound, which publishes the list again.
 * stopDiscovery is the common end for the timer, a restart, disposal and destruction.
 */
#include "cast/core/device_discovery_provider.h"

#include "cast/core/cast_log.h"

DeviceDiscoveryProvider::DeviceDiscoveryProvider(MdnsLookup lookup, QObject *parent)
    : QObject(parent), m_mdnsLookup(std::move(lookup))
{
}

DeviceDiscoveryProvider::~DeviceDiscoveryProvider() { stopDiscovery(); }

CastDeviceList DeviceDiscoveryProvider::devices() const
{
    CastDeviceList list;
    list.reserve(m_devices.size());
    for (const auto &entry : m_devices)
        list.append(entry.second);
    return list;
}

DeviceListStreamPtr DeviceDiscoveryProvider::startDiscovery(std::chrono::milliseconds)
{
    stopDiscovery();
    // Cleared here and not in stopDiscovery, so devices() still returns the last run's list after
    // it ends.
    m_devices.clear();

    auto controller = std::make_shared<DeviceListStream>();
    m_controller = controller;

    MdnsServiceStreamPtr browse = m_mdnsLookup ? m_mdnsLookup(serviceType()) : nullptr;
    if (!browse) {
        // Without a browse the caller still gets a stream, already closed. The run timer starts
        // regardless, so isRunning() stays true until it fires or the run is stopped.
        controller->close();
    } else {
        m_subscription = browse;
        m_subscriptionConnections << QObject::connect(browse.get(), &MdnsServiceStream::serviceFound, this,
                                                      &DeviceDiscoveryProvider::onServiceFound);
        // An error is passed on without ending the run. The lambda holds this run's stream itself,
        // not m_controller, which later runs replace.
        m_subscriptionConnections << QObject::connect(browse.get(), &MdnsServiceStream::errorOccurred, this,
                                                      [controller](const QString &message) {
                                                          if (!controller->isClosed())
                                                              controller->addError(message);
                                                      });
        m_subscriptionConnections << QObject::connect(browse.get(), &MdnsServiceStream::finished, this,
                                                      [controller] { controller->close(); });
    }

    m_runTimer = new QTimer(this);
    m_runTimer->setSingleShot(true);
    m_runTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_runTimer, &QTimer::timeout, this, &DeviceDiscoveryProvider::stopDiscovery);
    m_runTimer->start(m_runDuration);
    return controller;
}

void DeviceDiscoveryProvider::onServiceFound(const MdnsServiceInfo &info)
{
    // Built before the duplicate check because the id comes from the built device. Sightings A, B,
    // A publish the lists A and then A, B; the third publishes nothing.
    const CastDevice device = buildDevice(info);
    for (const auto &entry : std::as_const(m_devices))
        if (entry.first == device.id())
            return;
    m_devices.append({device.id(), device});
    deviceAdded(device, info);
    if (m_controller && !m_controller->isClosed())
        m_controller->add(devices());
}

void DeviceDiscoveryProvider::stopDiscovery()
{
    if (m_runTimer) {
        m_runTimer->stop();
        // This may be running from the timer's own timeout signal, so the timer is deleted later,
        // not during its emission.
        m_runTimer->deleteLater();
        m_runTimer = nullptr;
    }
    // Disconnected before the cancel, so nothing the browse emits while being cancelled comes back
    // into this run.
    for (const auto &connection : std::as_const(m_subscriptionConnections))
        QObject::disconnect(connection);
    m_subscriptionConnections.clear();
    if (m_subscription) {
        m_subscription->cancel();
        m_subscription.reset();
    }
    if (m_controller) {
        m_controller->close();
        m_controller.reset();
    }
}

void DeviceDiscoveryProvider::dispose() { stopDiscovery(); }
