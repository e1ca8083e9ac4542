// CastService: one session at a time, disconnect failures swallowed, a failing connect
// leaving the earlier session in place, and dispose ending discovery.
#include "cast/core/cast_exception.h"
#include "cast/core/cast_service.h"
#include "cast/protocols/airplay/airplay_session.h"
#include "cast/protocols/chromecast/chromecast_discovery_provider.h"
#include "loopback_http_server.h"
#include "test_helpers.h"
#include "../wait_task.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

namespace {

// Records every call in a shared journal; connect/disconnect can be told to fail.
class RecordingSession : public CastSession
{
public:
    // The journal pointer is borrowed, not owned: the fixture passes its own m_journal, which
    // outlives the sessions because it belongs to the test object.
    RecordingSession(CastDevice device, QStringList *journal) : CastSession(std::move(device)), m_journal(journal) {}
    bool failConnect = false;
    bool failDisconnect = false;

    // The call is journalled before the first suspension, so "connect b" is recorded even when the
    // attempt then fails. The failing path goes from connecting back to disconnected before it
    // throws, so the session is not left in connecting.
    QCoro::Task<void> connect() override
    {
        *m_journal << "connect " + device().id();
        stateMachine().transitionTo(SessionState::connecting);
        // The sleep forces a real suspension: a service that did not await this task would hand
        // out a session still in connecting.
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (failConnect) {
            stateMachine().transitionTo(SessionState::disconnected);
            throw CastException("refused by " + device().id());
        }
        stateMachine().transitionTo(SessionState::connected);
    }
    QCoro::Task<void> loadMedia(CastMedia) override { co_return; }
    // The entry is written after the sleep, unlike in connect. Finding "disconnect a" ahead of
    // "factory b" therefore proves that the disconnect was awaited, not just started.
    QCoro::Task<void> disconnect() override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        *m_journal << "disconnect " + device().id();
        // The state changes before the throw, so a disconnect that reports failure still leaves
        // the session disconnected.
        stateMachine().transitionTo(SessionState::disconnected);
        if (failDisconnect)
            throw std::runtime_error("socket already closed");
    }

private:
    QStringList *m_journal;
};

// RecordingSession opens no socket, so the address and port here are never contacted.
CastDevice device(const QString &id, CastProtocol protocol = CastProtocol::chromecast)
{
    return CastDevice(id, id, protocol, QHostAddress("192.168.1.30"), 8009);
}

} // namespace

class TestCastService : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void connectWithoutPreviousSession();
    void previousSessionDisconnectedBeforeFactory();
    void failingPreviousDisconnectIsSwallowed();
    void failingConnectKeepsEarlierSession();
    void factoryErrorPropagates();
    void disposeWithoutSessionOnlyStopsDiscovery();
    void disposeDisconnectsSession();
    void airplayConnectFailureLeavesNoSession();

private:
    std::shared_ptr<CastService> makeService();
    QStringList m_journal;
    // Holds the latest session made for each id, so a test can inspect one the service has already
    // replaced. Look up only ids the factory has seen: operator[] would insert a null pointer for
    // others.
    QHash<QString, std::shared_ptr<RecordingSession>> m_made;
    // Both sets are read when the factory builds a session, so an id must be added before the
    // connect call that creates it. Adding it later does not change an existing session.
    QSet<QString> m_failConnect;
    QSet<QString> m_failDisconnect;
    int m_browsesCancelled = 0;
    std::shared_ptr<DiscoveryManager> m_manager;
};

// QtTest calls this before each test function on the same fixture object, so without the reset
// journal entries and failure ids would leak into the next test.
void TestCastService::init()
{
    m_journal.clear();
    m_made.clear();
    m_failConnect.clear();
    m_failDisconnect.clear();
    m_browsesCancelled = 0;
}

// The lambdas capture the fixture, so the service and manager must not outlive it. The manager is
// also kept in m_manager, replacing that of the previous test, so tests can check whether
// discovery is running.
std::shared_ptr<CastService> TestCastService::makeService()
{
    // A browse that never ends by itself, so only stop/dispose can end it.
    auto lookup = [this](const QString &) {
        auto stream = std::make_shared<MdnsServiceStream>();
        QObject::connect(stream.get(), &MdnsServiceStream::cancelRequested, [this] { ++m_browsesCancelled; });
        return stream;
    };
    auto provider = std::make_shared<ChromecastDiscoveryProvider>(lookup);
    m_manager = std::make_shared<DiscoveryManager>(QList<DiscoveryManager::ProviderPtr>{provider});
    // Answering with no address keeps the tests independent of the machine's network. The
    // coroutine lambda captures nothing, so its body does not depend on the closure staying alive.
    m_manager->setLocalIpLookup([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    return std::make_shared<CastService>(m_manager, [this](const CastDevice &d) {
        m_journal << "factory " + d.id();
        auto session = std::make_shared<RecordingSession>(d, &m_journal);
        session->failConnect = m_failConnect.contains(d.id());
        session->failDisconnect = m_failDisconnect.contains(d.id());
        m_made.insert(d.id(), session);
        return session;
    });
}

void TestCastService::connectWithoutPreviousSession()
{
    auto service = makeService();
    QVERIFY(!service->currentSession());
    auto session = CastTest::wait(service->connect(device("a")));
    QCOMPARE(m_journal, QStringList({"factory a", "connect a"}));
    QCOMPARE(session, service->currentSession());
    QCOMPARE(session->state(), SessionState::connected);
}

void TestCastService::previousSessionDisconnectedBeforeFactory()
{
    auto service = makeService();
    CastTest::wait(service->connect(device("a")));
    m_journal.clear();
    auto second = CastTest::wait(service->connect(device("b")));
    // The exact order is the rule under test: the old session is fully closed before the factory
    // is even asked for the new one.
    QCOMPARE(m_journal, QStringList({"disconnect a", "factory b", "connect b"}));
    QCOMPARE(service->currentSession(), second);
    QCOMPARE(m_made["a"]->state(), SessionState::disconnected);
}

void TestCastService::failingPreviousDisconnectIsSwallowed()
{
    auto service = makeService();
    // This has to come before the first connect, because the factory copies the flag into session
    // "a" when it creates it.
    m_failDisconnect << "a";
    CastTest::wait(service->connect(device("a")));
    auto second = CastTest::wait(service->connect(device("b")));
    QCOMPARE(second->device().id(), QStringLiteral("b"));
    QCOMPARE(service->currentSession(), second);
}

// The earlier session is closed before "b" is tried, and "b" becomes current only if its connect
// succeeds. After the failure the service therefore still returns "a", but in the disconnected
// state.
void TestCastService::failingConnectKeepsEarlierSession()
{
    auto service = makeService();
    auto first = CastTest::wait(service->connect(device("a")));
    m_failConnect << "b";
    try {
        CastTest::wait(service->connect(device("b")));
        // QFAIL returns from the test function, so the checks after the try block run only when
        // connect has thrown.
        QFAIL("connect should fail");
    } catch (const CastException &error) {
        QCOMPARE(error.toString(), QStringLiteral("CastException: refused by b"));
    }
    QCOMPARE(service->currentSession(), first);
    QCOMPARE(first->state(), SessionState::disconnected);
    // A later connect disconnects the earlier one again, harmlessly.
    m_journal.clear();
    CastTest::wait(service->connect(device("c")));
    // There is no "disconnect b" here: the failed session never became the current one, so the
    // service has nothing of it to close.
    QCOMPARE(m_journal, QStringList({"disconnect a", "factory c", "connect c"}));
}

// The exception starts in the factory, before any session exists, and must reach the caller
// through the awaited task with its type intact.
void TestCastService::factoryErrorPropagates()
{
    std::shared_ptr<DiscoveryManager> manager =
        std::make_shared<DiscoveryManager>(QList<DiscoveryManager::ProviderPtr>{});
    CastService service(manager, [](const CastDevice &) -> CastService::SessionPtr {
        throw CastException("unsupported receiver");
    });
    QVERIFY_THROWS_EXCEPTION(CastException, CastTest::wait(service.connect(device("a"))));
    QVERIFY(!service.currentSession());
}

void TestCastService::disposeWithoutSessionOnlyStopsDiscovery()
{
    auto service = makeService();
    DeviceListStreamPtr stream = service->startDiscovery();
    QVERIFY(m_manager->isRunning());
    QVERIFY(m_manager->providers().first()->isRunning());
    CastTest::wait(service->dispose());
    QVERIFY(!m_manager->isRunning());
    QVERIFY(!m_manager->providers().first()->isRunning());
    // One provider means one browse, so exactly one cancel is expected.
    QCOMPARE(m_browsesCancelled, 1);
    // The stream's end may need another turn of the event loop, so it is polled for rather than
    // checked at once.
    QVERIFY(waitUntil([&] { return stream->isFinished(); }));
    QVERIFY(m_journal.isEmpty());
}

void TestCastService::disposeDisconnectsSession()
{
    auto service = makeService();
    // The disconnect made by dispose fails as well. If that error escaped, the wait on dispose
    // would throw and fail the test.
    m_failDisconnect << "a";
    CastTest::wait(service->connect(device("a")));
    CastTest::wait(service->dispose());
    QVERIFY(m_journal.contains("disconnect a"));
    QVERIFY(!service->currentSession());
}

void TestCastService::airplayConnectFailureLeavesNoSession()
{
    // A real AirPlay session against a loopback port where nothing listens.
    std::shared_ptr<DiscoveryManager> manager =
        std::make_shared<DiscoveryManager>(QList<DiscoveryManager::ProviderPtr>{});
    CastService service(manager, [](const CastDevice &d) { return std::make_shared<AirPlaySession>(d); });
    const CastDevice tv("tv", "tv", CastProtocol::airplay, QHostAddress("127.0.0.1"), refusedLoopbackPort());
    try {
        CastTest::wait(service.connect(tv));
        QFAIL("AirPlay should not connect to a closed port");
    } catch (const CastException &error) {
        // Only the start of the message is compared, which ties the failure to the server-info
        // step without depending on the network error's wording.
        QVERIFY2(error.toString().startsWith("CastException: AirPlay server-info"), qPrintable(error.toString()));
    }
    QVERIFY(!service.currentSession());
    // Dispose must also complete after a failed connect, when there is no session to close.
    CastTest::wait(service.dispose());
}

int main(int argc, char **argv)
{
    isolateUserDirs();
    // The sleeps, sockets and waits need a running Qt event loop, so the application object is
    // created before the tests run.
    QCoreApplication app(argc, argv);
    TestCastService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cast_service.moc"
