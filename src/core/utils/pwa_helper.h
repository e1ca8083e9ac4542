#pragma once
// The screen wake lock: while held, the display does not sleep. Backed by the
// desktop's org.freedesktop.ScreenSaver Inhibit/UnInhibit (one cookie at a time;
// requests and releases are not counted, the last call wins).
#include <QCoro/QCoroTask>
#include <QString>

class PwaHelper
{
public:
    // "success", or "error: " followed by the failure. Never throws.
    static QCoro::Task<QString> requestWakeLock();
    static QCoro::Task<QString> releaseWakeLock();
    static bool isWakeLockHeld();
    // Tests point the helper at another D-Bus service name (a fake on the session bus).
    static void setServiceForTesting(const QString &service, const QString &path, const QString &interface);
};
