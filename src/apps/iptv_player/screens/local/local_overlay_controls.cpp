/*
 * Decides when the overlay shows: key-downs and taps set its visibility and restart the hide
 * timer, which later hides it.
 */
#include "apps/iptv_player/screens/local/local_overlay_controls.h"

LocalOverlayControls::LocalOverlayControls(std::shared_ptr<IptvPlayerClock> clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock))
{
}

void LocalOverlayControls::_resetControlsTimer()
{
    _controlsTimer.reset();
    _controlsTimer = m_clock->start(kHideAfterMs, false, [this] {
        setShowControls(false);
        // Dropping the finished timer makes isTimerRunning() answer false.
        _controlsTimer.reset();
    });
}

bool LocalOverlayControls::isCloseKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Back; }

LocalOverlayControls::KeyAnswer LocalOverlayControls::keyEvent(bool pressed, int key, bool autoRepeat)
{
    if (!pressed)
        return Ignored;
    // A held close key must neither close again nor travel on, so its repeats are swallowed.
    if (autoRepeat)
        return isCloseKey(key) ? Swallowed : Ignored;
    setShowControls(true);
    _resetControlsTimer();
    return isCloseKey(key) ? Close : Ignored;
}

void LocalOverlayControls::tap()
{
    setShowControls(!_showControls);
    // A tap that hides leaves the old timer running; when it fires, the controls are already
    // hidden and no signal follows.
    if (_showControls)
        _resetControlsTimer();
}

void LocalOverlayControls::setShowControls(bool show)
{
    if (_showControls == show)
        return;
    _showControls = show;
    emit showControlsChanged();
}
