/*
 * Runs one casting session at a time on top of the discovery manager. connect closes the current
 * session, has the factory build a new one, and makes it current only once its own connect has
 * succeeded. Because these steps wait, dispose can run in between; m_connectingSession lets it
 * reach a session that is not yet current, and m_lifetime tells a resumed connect whether its
 * members still exist.
 */
#include "cast/core/cast_service.h"

#include "cast/core/cast_exception.h"
#include "cast/core/cast_log.h"

namespace {
const QString component = QStringLiteral("CastService");

QString describe(const std::exception &error)
{
    if (const auto *engine = dynamic_cast<const EngineError *>(&error))
        return engine->toString();
    return QString::fromUtf8(error.what());
}

// Disconnect failures never stop what comes next; they are only logged.
QCoro::Task<void> disconnectQuietly(CastService::SessionPtr session)
{
    try {
        co_await session->disconnect();
    } catch (const std::exception &error) {
        CastLog::write(component, QStringLiteral("previous session disconnect failed: ") + describe(error));
    } catch (...) {
        CastLog::write(component, QStringLiteral("previous session disconnect failed"));
    }
}
} // namespace

CastService::CastService(std::shared_ptr<DiscoveryManager> discoveryManager, SessionFactory sessionFactory)
    : m_discoveryManager(std::move(discoveryManager)), m_sessionFactory(std::move(sessionFactory))
{
}

CastService::~CastService() = default;

DeviceListStreamPtr CastService::startDiscovery() { return m_discoveryManager->startDiscovery(); }

void CastService::stopDiscovery() { m_discoveryManager->stopDiscovery(); }

QCoro::Task<CastService::SessionPtr> CastService::connect(CastDevice device)
{
    CastLog::write(component, QStringLiteral("connecting to %1 (%2)")
                                  .arg(device.name(), castProtocolName(device.protocol())));
    // dispose() may end a connect meanwhile, and the service may be gone when a wait ends.
    const std::weak_ptr<int> alive = m_lifetime;
    // Captures nothing, so it can still be called after the service has been destroyed.
    const auto closed = [] { return CastException(QStringLiteral("The casting service was closed")); };
    if (m_currentSession)
        co_await disconnectQuietly(m_currentSession);
    if (alive.expired())
        throw closed();
    SessionPtr session = m_sessionFactory(device);
    if (!session)
        throw CastException(QStringLiteral("No session available for ") + device.toString());
    m_connectingSession = session;
    // The failure is kept rather than thrown at once, so that the lifetime check and the clearing
    // of m_connectingSession happen on both outcomes.
    std::exception_ptr failure;
    try {
        co_await session->connect();
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before any member is touched: if the service is gone, only locals may be used.
    if (alive.expired())
        std::rethrow_exception(failure ? failure : std::make_exception_ptr(closed()));
    // During the wait dispose may have cleared this slot or another connect may have filled it;
    // only our own entry is removed.
    if (m_connectingSession == session)
        m_connectingSession.reset();
    if (failure)
        std::rethrow_exception(failure);
    m_currentSession = session;
    CastLog::write(component, QStringLiteral("connected to ") + device.name());
    co_return session;
}

QCoro::Task<void> CastService::dispose()
{
    m_discoveryManager->dispose();
    // The slot is emptied before the wait, so the resumed connect finds nothing of its own left to
    // clear.
    if (SessionPtr connecting = std::exchange(m_connectingSession, nullptr))
        co_await disconnectQuietly(connecting);
    if (m_currentSession) {
        SessionPtr session = m_currentSession;
        co_await disconnectQuietly(session);
        m_currentSession.reset();
    }
}
