#pragma once
// Runs every provider at once and publishes one merged list: duplicates (same id, the
// first reporter wins), this machine and AirPlay computers left out. A run ends after
// 15 s, on stopDiscovery, dispose or the next start.
#include "cast/core/device_discovery_provider.h"
#include "cast/core/device_list_stream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DiscoveryManager : public QObject
{
    Q_OBJECT
public:
    using ProviderPtr = std::shared_ptr<DeviceDiscoveryProvider>;
    using LocalIpLookup = std::function<QCoro::Task<std::optional<QString>>()>;

    // The client gives the Chromecast provider first, then the AirPlay provider.
    explicit DiscoveryManager(QList<ProviderPtr> providers, QObject *parent = nullptr);
    ~DiscoveryManager() override;

    DeviceListStreamPtr startDiscovery();
    void stopDiscovery();
    // Stops discovery and disposes every provider.
    void dispose();

    const QList<ProviderPtr> &providers() const { return m_providers; }
    std::optional<QString> localIp() const { return m_localIp; }
    bool isRunning() const { return m_controller != nullptr; }

    // True rejects: the machine's own address, or an AirPlay receiver that is a computer.
    bool _shouldFilter(const CastDevice &device) const;

    // Tests shorten the 15 s run and choose the machine's address.
    void setRunDuration(std::chrono::milliseconds duration) { m_runDuration = duration; }
    void setLocalIpLookup(LocalIpLookup lookup) { m_localIpLookup = std::move(lookup); }

private:
    void _emitCombined();
    static QCoro::Task<void> detectLocalIp(QPointer<DiscoveryManager> self, LocalIpLookup lookup, quint64 run);

    const QList<ProviderPtr> m_providers;
    QList<QMetaObject::Connection> m_subscriptions;
    QList<DeviceListStreamPtr> m_providerStreams;
    QSet<DeviceDiscoveryProvider *> m_activeProviders;
    DeviceListStreamPtr m_controller;
    QTimer *m_timer = nullptr;
    std::optional<QString> m_localIp;
    QList<QPair<int, CastDeviceList>> m_results; // provider position -> last list, insertion order
    std::chrono::milliseconds m_runDuration{15000};
    LocalIpLookup m_localIpLookup;
    quint64 m_run = 0;
};
