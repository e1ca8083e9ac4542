// The Chromecast session ends every wait when it is disconnected or deleted, and its connect
// has a deadline for a peer that accepts TCP and never answers TLS. The waits are the TLS
// handshake (a silent TCP server), the LAUNCH reply and the LOAD reply (the fake receiver,
// told not to answer them). Built with AddressSanitizer by `make fuzz` as well: a coroutine
// resuming on a deleted session shows up there as heap-use-after-free.
#include "../common/fake_receiver.h"
#include "../common/task_runner.h"
#include "cast/core/cast_exception.h"
#include "cast/core/cast_service.h"
#include "cast/protocols/chromecast/cast_namespaces.h"
#include "cast/protocols/chromecast/chromecast_session.h"
#include "test_helpers.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace std::chrono_literals;
namespace NS = CastNamespaces;

namespace {

CastDevice deviceAt(quint16 port)
{
    return CastDevice("fake-id", "Fake TV", CastProtocol::chromecast, QHostAddress("127.0.0.1"), port);
}

// Short enough that a wait left running would fire (on a deleted session) while the test still
// waits for the outcome; long enough for a slow run (valgrind) to reach the wait it ends, which
// the outcome's text then tells apart from a time-out.
ChromecastTimeouts shortTimeouts()
{
    ChromecastTimeouts t;
    t.handshake = 20000ms;
    t.connect = 10000ms;
    t.load = 10000ms;
    t.heartbeat = 200ms;
    t.poll = 150ms;
    t.disconnect = 3000ms;
    return t;
}

// Accepts connections and never sends a byte.
class SilentServer : public QTcpServer
{
public:
    SilentServer()
    {
        QObject::connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                m_held << s;
        });
        listen(QHostAddress::LocalHost, 0);
    }
    int accepted() const { return int(m_held.size()); }

private:
    QList<QTcpSocket *> m_held;
};

enum class Phase { handshake, launch, load };
enum class Ending { disconnect, deleteSession, disposeService };

const QString kDisconnected = QStringLiteral("CastException: Chromecast session disconnected");

} // namespace

Q_DECLARE_METATYPE(Phase)
Q_DECLARE_METATYPE(Ending)

class TstChromecastSessionLifetime : public QObject
{
    Q_OBJECT

private slots:
    void pendingWaitEndsWithTheSession_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<Ending>("ending");
        const std::pair<const char *, Phase> phases[] = {
            {"handshake", Phase::handshake}, {"launch", Phase::launch}, {"load", Phase::load}};
        const std::pair<const char *, Ending> endings[] = {{"disconnect", Ending::disconnect},
                                                           {"delete", Ending::deleteSession},
                                                           {"dispose service", Ending::disposeService}};
        for (const auto &[phaseName, phase] : phases)
            for (const auto &[endingName, ending] : endings)
                QTest::addRow("%s, %s", phaseName, endingName) << phase << ending;
    }

    // Whatever the session waits for, ending it fails the wait at once with the "disconnected"
    // text (not a time-out), and nothing of the session runs after it is deleted.
    void pendingWaitEndsWithTheSession()
    {
        QFETCH(Phase, phase);
        QFETCH(Ending, ending);

        SilentServer silent;
        QVERIFY(silent.isListening());
        FakeReceiver receiver;
        if (phase != Phase::handshake) // LAUNCH answered only when the wait is for LOAD
            QCOMPARE(receiver.start(phase == Phase::load ? QStringList{"--auto-launch"} : QStringList{}), QString());
        const quint16 port = phase == Phase::handshake ? silent.serverPort() : receiver.port();

        // Disconnect and delete: the test owns the session. Dispose: the service does, and the
        // test drops the service right after disposing of it.
        std::shared_ptr<ChromecastSession> owned;
        std::weak_ptr<ChromecastSession> made;
        auto factory = [&made](const CastDevice &d) {
            auto session = std::make_shared<ChromecastSession>(d);
            session->setTimeouts(shortTimeouts());
            made = session;
            return session;
        };
        std::shared_ptr<CastService> service;
        auto connected = std::make_shared<TaskOutcome>();
        if (ending == Ending::disposeService) {
            service = std::make_shared<CastService>(
                std::make_shared<DiscoveryManager>(QList<DiscoveryManager::ProviderPtr>{}), factory);
            auto viaService = [](CastService *s, CastDevice d, std::shared_ptr<TaskOutcome> outcome) -> QCoro::Task<void> {
                try {
                    co_await s->connect(std::move(d));
                } catch (...) {
                    outcome->error = std::current_exception();
                }
                outcome->done = true;
            };
            viaService(service.get(), deviceAt(port), connected);
        } else {
            owned = factory(deviceAt(port));
            connected = TaskRunner::start(owned->connect());
        }

        // The wait: a connect in its handshake or LAUNCH, or a load waiting for its reply.
        std::shared_ptr<TaskOutcome> pending = connected;
        if (phase == Phase::handshake)
            QVERIFY(waitUntil([&] { return silent.accepted() > 0; }, 20000));
        if (phase == Phase::launch)
            QVERIFY(!receiver.waitForMessage(NS::receiver, "LAUNCH").isEmpty());
        if (phase == Phase::load) {
            QVERIFY(waitUntil([&] { return connected->done; }, 30000));
            QVERIFY2(!connected->failed(), qPrintable(connected->errorText()));
            // HLS: a failed first attempt is followed by a second one; a disconnect must not be.
            pending = TaskRunner::start(made.lock()->loadMedia(
                CastMedia(QStringLiteral("http://127.0.0.1:9/live/index.m3u8"), CastMediaType::hls)));
            QVERIFY(!receiver.waitForMessage(NS::media, "LOAD").isEmpty());
        }
        QVERIFY(!pending->done);
        QVERIFY(!made.expired());

        switch (ending) {
        case Ending::disconnect: {
            auto d = TaskRunner::start(owned->disconnect());
            QVERIFY(waitUntil([&] { return d->done; }, 20000));
            QVERIFY(!d->failed());
            QCOMPARE(owned->state(), SessionState::disconnected);
            QVERIFY(!owned->isHeartbeatRunning());
            owned.reset();
            break;
        }
        case Ending::deleteSession:
            owned.reset(); // without a disconnect, while the wait still runs
            break;
        case Ending::disposeService: {
            auto d = TaskRunner::start(service->dispose());
            QVERIFY(waitUntil([&] { return d->done; }, 20000));
            QVERIFY(!d->failed());
            service.reset();
            break;
        }
        }

        QVERIFY(waitUntil([&] { return pending->done; }, 60000));
        QVERIFY(pending->errorIs<CastException>());
        QCOMPARE(pending->errorText(), kDisconnected);
        QVERIFY(waitUntil([&] { return made.expired(); }, 20000));
        if (phase == Phase::load)
            QCOMPARE(receiver.messages(NS::media, "LOAD").size(), 1);
    }

    // A peer that accepts TCP and never answers the TLS handshake: the connect gives up after the
    // handshake limit with the same text as an unanswered LAUNCH.
    void connectGivesUpOnSilentPeer()
    {
        SilentServer silent;
        QVERIFY(silent.isListening());
        ChromecastSession s(deviceAt(silent.serverPort()));
        ChromecastTimeouts t = shortTimeouts();
        t.handshake = 700ms;
        t.connect = 600000ms; // not this limit
        s.setTimeouts(t);
        auto c = TaskRunner::start(s.connect());
        QVERIFY(waitUntil([&] { return silent.accepted() > 0; }, 20000));
        QCOMPARE(s.state(), SessionState::connecting);
        QVERIFY(waitUntil([&] { return c->done; }, 60000));
        QVERIFY(c->errorIs<TimeoutError>());
        QCOMPARE(c->errorText(), QString("TimeoutException: Chromecast connect timed out after 0.7 seconds"));
        QCOMPARE(s.state(), SessionState::disconnected);
        QVERIFY(!s.isHeartbeatRunning());
    }

    void handshakeLimitIsFifteenSecondsByDefault() { QCOMPARE(ChromecastTimeouts().handshake, 15000ms); }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstChromecastSessionLifetime t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_chromecast_session_lifetime.moc"
