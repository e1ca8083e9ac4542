#include "core/ui/wake_lock.h"

#include "core/utils/pwa_helper.h"

#include <QJSEngine>

WakeLock *WakeLock::instance()
{
    static WakeLock *w = new WakeLock();
    return w;
}

// Callers never wait for or inspect the result.
void WakeLock::request() { PwaHelper::requestWakeLock(); }
void WakeLock::release() { PwaHelper::releaseWakeLock(); }

WakeLock *WakeLockQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    WakeLock *lock = WakeLock::instance();
    QJSEngine::setObjectOwnership(lock, QJSEngine::CppOwnership);
    return lock;
}
