/*
 * Checks the wake lock against a fake screen saver on a real session bus. The helper's requests
 * reach the fake as D-Bus calls, and its set of live cookies shows what is really held, next to
 * the text each call returns. The fake and the helper's service address are shared by the slots,
 * so each of the first two ends with nothing held, and the slot that changes the address comes
 * last.
 */
#include "core/utils/pwa_helper.h"
#include "test_helpers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

// A screen saver service on the test's own session bus (run under dbus-run-session).
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QSet<uint> active;
    uint next = 1;
public slots:
    uint Inhibit(const QString &app, const QString &reason)
    {
        Q_UNUSED(app);
        Q_UNUSED(reason);
        // Each call gets a new cookie, so a second inhibition would show as a second entry in the
        // set.
        active.insert(next);
        return next++;
    }
    void UnInhibit(uint cookie) { active.remove(cookie); }
};

class TestWakeLock : public QObject
{
    Q_OBJECT
    FakeScreenSaver fake;
    // A named connection separate from the shared sessionBus(), so the fake has its own place on
    // the bus.
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-screensaver");

    // Runs a coroutine to its end from ordinary test code, spinning the event loop for up to 10 s.
    // The task is moved into the inner coroutine's frame, which keeps it alive across suspensions.
    QString await(QCoro::Task<QString> task)
    {
        QString out;
        bool done = false;
        [](QCoro::Task<QString> t, QString &o, bool &d) -> QCoro::Task<> {
            o = co_await std::move(t);
            d = true;
        }(std::move(task), out, done);
        waitUntil([&] { return done; }, 10000);
        return out;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every slot of the class.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
        QVERIFY(service.registerService("org.viremo.TestScreenSaver"));
        QVERIFY(service.registerObject("/org/freedesktop/ScreenSaver", &fake, QDBusConnection::ExportAllSlots));
        PwaHelper::setServiceForTesting("org.viremo.TestScreenSaver", "/org/freedesktop/ScreenSaver",
                                        "org.freedesktop.ScreenSaver");
    }

    void lastCallWins()
    {
        QCOMPARE(await(PwaHelper::requestWakeLock()), QString("success"));
        QCOMPARE(fake.active.size(), 1);
        QCOMPARE(await(PwaHelper::releaseWakeLock()), QString("success"));
        // Releasing with nothing held still reports success.
        QCOMPARE(await(PwaHelper::releaseWakeLock()), QString("success"));
        // Polls, since the fake may handle UnInhibit after the release has reported back.
        QTRY_COMPARE(fake.active.size(), 0);

        QCOMPARE(await(PwaHelper::requestWakeLock()), QString("success"));
        QCOMPARE(await(PwaHelper::requestWakeLock()), QString("success"));
        QCOMPARE(fake.active.size(), 1); // one cookie only
        QCOMPARE(await(PwaHelper::releaseWakeLock()), QString("success"));
        QTRY_COMPARE(fake.active.size(), 0);
        QVERIFY(!PwaHelper::isWakeLockHeld());
    }

    void releaseRightAfterRequestEndsReleased()
    {
        auto request = PwaHelper::requestWakeLock(); // still waiting for the bus
        // Called before the request is awaited, so the two overlap; the later call must decide the
        // final state.
        auto release = PwaHelper::releaseWakeLock();
        await(std::move(request));
        await(std::move(release));
        QTRY_COMPARE(fake.active.size(), 0);
        QVERIFY(!PwaHelper::isWakeLockHeld());
    }

    void missingServiceGivesErrorText()
    {
        // Nobody owns this name on the bus, so the call fails. The address is not put back, hence
        // the last place.
        PwaHelper::setServiceForTesting("org.viremo.Nobody", "/x", "org.freedesktop.ScreenSaver");
        const QString r = await(PwaHelper::requestWakeLock());
        QVERIFY2(r.startsWith("error: "), qPrintable(r));
        QVERIFY(!PwaHelper::isWakeLockHeld());
    }
};

QTEST_GUILESS_MAIN(TestWakeLock)
#include "tst_wake_lock.moc"
