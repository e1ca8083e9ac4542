#pragma once
// The overlay controls of a full-screen local viewer (back button, name chip,
// slideshow bar): shown at first, hidden 4 s after the last key-down or tap that
// showed them. A key-down brings them back and restarts the 4 s; key releases and
// auto-repeats change nothing. Escape and the remote's Go Back key close the screen.
#include "apps/iptv_player/views/iptv_player_clock.h"

#include <QObject>
#include <memory>
#include <QtQml/qqmlregistration.h>

class LocalOverlayControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a local viewer's state")
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged)
public:
    static constexpr int kHideAfterMs = 4000;

    enum KeyAnswer {
        Ignored,  // goes on to the app-wide bindings (arrows move focus)
        Close,    // Escape or Go Back pressed: the screen closes
        Swallowed // a held Escape or Go Back: the screen below must not close too
    };
    Q_ENUM(KeyAnswer)

    explicit LocalOverlayControls(std::shared_ptr<IptvPlayerClock> clock, QObject *parent = nullptr);

    bool showControls() const { return _showControls; }
    bool isTimerRunning() const { return bool(_controlsTimer); }

    // Cancels a running hide timer and starts a new one of 4 s; it only ever hides.
    Q_INVOKABLE void _resetControlsTimer();
    // A key event reached the screen. A fresh key-down shows the controls and restarts
    // the timer; releases and auto-repeats change nothing.
    Q_INVOKABLE KeyAnswer keyEvent(bool pressed, int key, bool autoRepeat);
    // A tap on the screen: flips the controls; showing them restarts the timer.
    Q_INVOKABLE void tap();
    // The screen closes: no timer outlives it.
    void cancel() { _controlsTimer.reset(); }

    static bool isCloseKey(int key);

signals:
    void showControlsChanged();

private:
    void setShowControls(bool show);

    std::shared_ptr<IptvPlayerClock> m_clock;
    bool _showControls = true;
    std::unique_ptr<IptvPlayerTimer> _controlsTimer;
};
