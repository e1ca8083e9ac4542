/*
 * Merges the lists of several providers into one stream for a run. Each provider's latest list is
 * kept in m_results under its index, and every update rebuilds the combined list, dropping
 * repeated ids, this machine and computers. The local address is looked up alongside the run, and
 * m_run stops a slow lookup from an earlier run overwriting a newer result. stopDiscovery ends the
 * run for the timer, a restart, disposal and destruction.
 */
#include "cast/core/discovery_manager.h"

#include "cast/core/cast_log.h"
#include "cast/utils/network_utils.h"

#include <QPointer>

namespace {
constexpr std::chrono::milliseconds providerTimeout{15000};
}

DiscoveryManager::DiscoveryManager(QList<ProviderPtr> providers, QObject *parent)
    : QObject(parent), m_providers(std::move(providers)),
      m_localIpLookup([] { return NetworkUtils::getLocalIpAddress(); })
{
}

DiscoveryManager::~DiscoveryManager() { stopDiscovery(); }

DeviceListStreamPtr DiscoveryManager::startDiscovery()
{
    stopDiscovery();
    auto controller = std::make_shared<DeviceListStream>();
    m_controller = controller;
    m_results.clear();
    const quint64 run = ++m_run;

    // Not awaited: until the address arrives the previous one (or none) is used.
    detectLocalIp(QPointer<DiscoveryManager>(this), m_localIpLookup, run);

    for (int i = 0; i < m_providers.size(); ++i) {
        DeviceDiscoveryProvider *provider = m_providers[i].get();
        m_activeProviders.insert(provider);
        DeviceListStreamPtr stream = provider->startDiscovery(providerTimeout);
        m_providerStreams << stream;
        m_subscriptions << QObject::connect(stream.get(), &DeviceListStream::devicesChanged, this,
                                            [this, i](const CastDeviceList &devices) {
                                                // An event carries the provider's whole list, so it
                                                // replaces the earlier entry instead of adding to
                                                // it. Entries stay in the order in which providers
                                                // first reported.
                                                bool replaced = false;
                                                for (auto &entry : m_results) {
                                                    if (entry.first == i) {
                                                        entry.second = devices;
                                                        replaced = true;
                                                    }
                                                }
                                                if (!replaced)
                                                    m_results.append({i, devices});
                                                _emitCombined();
                                            });
        // Provider errors and ends change nothing here.
    }

    // The merged stream ends through this timer or an explicit stop, since the ends of the
    // provider streams are not listened to.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer, &QTimer::timeout, this, &DiscoveryManager::stopDiscovery);
    m_timer->start(m_runDuration);

    // With no providers nothing could ever be reported, so the stream closes at once.
    if (m_providers.isEmpty())
        controller->close();
    CastLog::write(QStringLiteral("DiscoveryManager"),
                   QStringLiteral("discovery started with %1 provider(s)").arg(m_providers.size()));
    return controller;
}

// Works only on its parameters, because the manager may be destroyed during the wait; self is then
// null and the result is dropped.
QCoro::Task<void> DiscoveryManager::detectLocalIp(QPointer<DiscoveryManager> self, LocalIpLookup lookup, quint64 run)
{
    try {
        if (!lookup)
            co_return;
        const std::optional<QString> address = co_await lookup();
        // A lookup that succeeds with no address also overwrites the previous one, which turns the
        // address filter off. Storing an address publishes nothing; it takes effect at the next
        // combined list.
        if (self && self->m_run == run)
            self->m_localIp = address;
    } catch (...) {
        // A failed detection leaves the previous address in use.
    }
}

void DiscoveryManager::_emitCombined()
{
    // The first entry with an id wins. If provider 1 reports X, Y first and provider 0 then
    // reports Y, Z, the result is X, Y, Z with Y taken from provider 1.
    QSet<QString> seen;
    CastDeviceList combined;
    for (const auto &entry : std::as_const(m_results)) {
        for (const CastDevice &device : entry.second) {
            if (seen.contains(device.id()))
                continue;
            // Marked as seen before filtering, so a filtered device also hides later entries with
            // the same id.
            seen.insert(device.id());
            if (_shouldFilter(device))
                continue;
            combined.append(device);
        }
    }
    if (m_controller && !m_controller->isClosed())
        m_controller->add(combined);
}

bool DiscoveryManager::_shouldFilter(const CastDevice &device) const
{
    if (m_localIp && *m_localIp == device.addressText())
        return true;
    if (device.protocol() == CastProtocol::airplay) {
        // The model is lowercased and searched for each word: "MacBookPro18,3" contains "macbook"
        // and is dropped. A missing model is an empty string, matches nothing and stays listed.
        const QString model = device.metadata().value(QStringLiteral("model")).toLower();
        for (const char *computer : {"macbook", "imac", "macpro", "macmini", "mac"})
            if (model.contains(QLatin1String(computer)))
                return true;
    }
    return false;
}

void DiscoveryManager::stopDiscovery()
{
    if (m_timer) {
        m_timer->stop();
        // Deleted later because the timer's own timeout signal may be what called this.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    // Disconnected before the providers stop, so nothing they emit while ending reaches m_results
    // or the merged stream.
    for (const auto &connection : std::as_const(m_subscriptions))
        QObject::disconnect(connection);
    m_subscriptions.clear();
    m_providerStreams.clear();
    for (DeviceDiscoveryProvider *provider : std::as_const(m_activeProviders))
        provider->stopDiscovery();
    m_activeProviders.clear();
    if (m_controller) {
        m_controller->close();
        m_controller.reset();
    }
}

void DiscoveryManager::dispose()
{
    stopDiscovery();
    // Goes through all providers, whereas stopDiscovery only reaches those started in the current
    // run.
    for (const ProviderPtr &provider : m_providers)
        provider->dispose();
}
