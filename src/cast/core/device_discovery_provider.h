#pragma once
// Finds the receivers of one protocol by browsing its DNS-SD service type. A run
// publishes the provider's whole device list (first sighting of each id wins) each time
// it grows and ends when the browse ends, on stopDiscovery, on the next start, or after
// 15 s at the latest.
#include "cast/core/cast_protocol.h"
#include "cast/core/device_list_stream.h"
#include "cast/utils/mdns_service_stream.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <chrono>
#include <functional>

class DeviceDiscoveryProvider : public QObject
{
    Q_OBJECT
public:
    // Browses one service type ("_googlecast._tcp.local").
    using MdnsLookup = std::function<MdnsServiceStreamPtr(const QString &serviceType)>;

    ~DeviceDiscoveryProvider() override;

    virtual CastProtocol protocol() const = 0;
    virtual QString serviceType() const = 0;

    // Every run lasts at most 15 s, whatever time-out is given.
    DeviceListStreamPtr startDiscovery(std::chrono::milliseconds timeout);
    void stopDiscovery();
    void dispose();

    // Devices of the current (or last) run in the order first seen.
    CastDeviceList devices() const;
    bool isRunning() const { return m_controller != nullptr; }

    // Tests shorten the 15 s run.
    void setRunDuration(std::chrono::milliseconds duration) { m_runDuration = duration; }

protected:
    DeviceDiscoveryProvider(MdnsLookup lookup, QObject *parent);
    virtual CastDevice buildDevice(const MdnsServiceInfo &info) const = 0;
    // Called for each new device of a run (diagnostics).
    virtual void deviceAdded(const CastDevice &device, const MdnsServiceInfo &info) {}

private:
    void onServiceFound(const MdnsServiceInfo &info);

    MdnsLookup m_mdnsLookup;
    DeviceListStreamPtr m_controller;
    MdnsServiceStreamPtr m_subscription;
    QList<QMetaObject::Connection> m_subscriptionConnections;
    QList<QPair<QString, CastDevice>> m_devices; // id -> device, insertion order
    QTimer *m_runTimer = nullptr;
    std::chrono::milliseconds m_runDuration{15000};
};
