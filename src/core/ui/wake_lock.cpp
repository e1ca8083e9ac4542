#include "core/ui/wake_lock.h"

#include "core/utils/pwa_helper.h"

WakeLock *WakeLock::instance()
{
    static WakeLock *w = new WakeLock();
    return w;
}

// Callers never wait for or inspect the result.
void WakeLock::request() { PwaHelper::requestWakeLock(); }
void WakeLock::release() { PwaHelper::releaseWakeLock(); }
