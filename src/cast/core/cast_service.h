#pragma once
// The casting engine as the client sees it: discovery of receivers and one session at
// a time. The client supplies the session factory (ChromecastSession or AirPlaySession
// by the device's protocol); the service never chooses a session class.
#include "cast/core/cast_session.h"
#include "cast/core/discovery_manager.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

class CastService
{
public:
    using SessionPtr = std::shared_ptr<CastSession>;
    using SessionFactory = std::function<SessionPtr(const CastDevice &device)>;

    CastService(std::shared_ptr<DiscoveryManager> discoveryManager, SessionFactory sessionFactory);
    ~CastService();
    CastService(const CastService &) = delete;
    CastService &operator=(const CastService &) = delete;

    // The merged device lists of one 15 s discovery run.
    DeviceListStreamPtr startDiscovery();
    void stopDiscovery();

    // Disconnects the current session (errors swallowed), builds a new one with the
    // factory and connects it. A failing connect propagates and leaves currentSession as it was.
    // The service must outlive the returned task.
    QCoro::Task<SessionPtr> connect(CastDevice device);

    // Stops discovery, disposes the providers and disconnects the session (errors swallowed),
    // including one still connecting: its connect fails at once.
    QCoro::Task<void> dispose();

    SessionPtr currentSession() const { return m_currentSession; }
    DiscoveryManager *discoveryManager() const { return m_discoveryManager.get(); }

private:
    std::shared_ptr<DiscoveryManager> m_discoveryManager;
    SessionFactory m_sessionFactory;
    SessionPtr m_currentSession;
    SessionPtr m_connectingSession;
    // Expires with the service: a connect resuming after dispose() and deletion leaves it alone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
