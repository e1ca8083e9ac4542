#pragma once
// What the player screen's feature controllers may ask of the screen that owns them. They
// never reach into one another: whatever crosses features goes through here.
#include "apps/iptv_player/screens/player/player_focus.h"

#include <QCoro/QCoroTask>
#include <QString>

class IptvNotifier;

class PlayerScreenShell
{
public:
    virtual ~PlayerScreenShell() = default;

    virtual IptvNotifier *notifier() const = 0;
    virtual bool isDisposed() const = 0;
    virtual bool isPhone() const = 0;
    // The fullscreen layout lays the error panel over the player instead of removing it.
    virtual bool isFullscreenLayout() const = 0;
    virtual QString currentMode() const = 0;
    // The address the main player plays (what a cast sends).
    virtual QString currentPlayableUrl() const = 0;

    // Derives again what the screen shows; each controller then notifies only what changed.
    virtual void rebuild() = 0;

    // The parental gate, which every way of starting a channel or choosing a category passes.
    virtual QCoro::Task<bool> checkParentalPin(QString category) = 0;
    // A channel is about to start from this screen: the player forgets the last one's tracks.
    virtual void forgetPlayerTracks() = 0;
    // ... and its playback error (both rebuild).
    virtual void clearPlaybackError() = 0;
    // The caller has chosen a category; by a tap the phone moves to its item level and the
    // side drawer closes.
    virtual void categoryChosen(bool byTap) = 0;

    // Focus intents: at once (the answer to a key) or after the next frame (after a change
    // of state). Whether a target can take focus is what its view last reported.
    virtual void requestFocus(PlayerFocus::Target target, int index = 0, int column = 0) = 0;
    virtual void requestFocusAfterFrame(PlayerFocus::Target target, int index = 0, int column = 0) = 0;
    virtual bool canTakeFocus(PlayerFocus::Target target) const = 0;
};
