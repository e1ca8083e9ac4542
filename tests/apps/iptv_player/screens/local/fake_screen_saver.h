#pragma once
// The desktop's screen saver on the test's own session bus (run under dbus-run-session):
// the wake lock's Inhibit/UnInhibit land here.
#include "core/utils/pwa_helper.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QSet<uint> active;
    uint next = 1;

    // False without a session bus.
    bool install()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            return false;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-screensaver");
        if (!bus.registerService("org.viremo.TestScreenSaver")
            || !bus.registerObject("/org/freedesktop/ScreenSaver", this, QDBusConnection::ExportAllSlots))
            return false;
        PwaHelper::setServiceForTesting("org.viremo.TestScreenSaver", "/org/freedesktop/ScreenSaver",
                                        "org.freedesktop.ScreenSaver");
        return true;
    }

public slots:
    uint Inhibit(const QString &, const QString &)
    {
        active.insert(next);
        return next++;
    }
    void UnInhibit(uint cookie) { active.remove(cookie); }
};
