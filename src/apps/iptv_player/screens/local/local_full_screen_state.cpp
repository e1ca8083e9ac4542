/*
 * Ties the system UI, the wake lock and the timers to the life of one page. mount() takes them
 * once and notes the navigator's depth, and dispose() gives them back once, whichever way the page
 * goes. A disposed state cannot be mounted again.
 */
#include "apps/iptv_player/screens/local/local_full_screen_state.h"

#include "apps/iptv_player/screens/local/local_screen_clock.h"
#include "core/navigation/navigator.h"
#include "core/platform/system_ui_mode.h"
#include "core/ui/wake_lock.h"

LocalFullScreenState::LocalFullScreenState(bool keepsDisplayAwake, QObject *parent)
    : QObject(parent), m_controls(new LocalOverlayControls(LocalScreenClock::current(), this)),
      m_keepsDisplayAwake(keepsDisplayAwake)
{
}

LocalFullScreenState::~LocalFullScreenState()
{
    // Derived states dispose in their own destructors; this covers what is left.
    dispose();
}

void LocalFullScreenState::mount()
{
    if (m_mounted || m_disposed)
        return;
    m_mounted = true;
    Navigator *navigator = Navigator::navigatorKey();
    m_routeDepth = navigator->depth();
    // The page left the stack (any way out): let go at once, not when the view is destroyed.
    connect(navigator, &Navigator::depthChanged, this, [this, navigator] {
        // If the depth was 3 at mounting, a page pushed on top (4) changes nothing, while a fall
        // to 2 disposes this one.
        if (navigator->depth() < m_routeDepth)
            dispose();
    });
    SystemUiMode::instance()->requestImmersiveSticky();
    m_controls->_resetControlsTimer();
    if (m_keepsDisplayAwake)
        WakeLock::instance()->request();
    // Runs last, with m_mounted already set, so a derived class that checks isOpen() here finds it
    // true.
    onMount();
}

void LocalFullScreenState::dispose()
{
    if (!m_mounted || m_disposed)
        return;
    // Set before the clean-up, so a nested call returns at once and the wake lock is released here
    // only once.
    m_disposed = true;
    m_controls->cancel();
    onDispose();
    SystemUiMode::instance()->requestEdgeToEdge();
    if (m_keepsDisplayAwake)
        WakeLock::instance()->release();
}

void LocalFullScreenState::close()
{
    if (m_closing)
        return;
    m_closing = true;
    Navigator *navigator = Navigator::navigatorKey();
    if (m_mounted && !m_disposed && navigator->depth() == m_routeDepth)
        navigator->pop();
}
