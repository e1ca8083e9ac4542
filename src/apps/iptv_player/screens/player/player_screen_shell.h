#pragma once
// What the player screen's feature controllers may ask of the screen that owns them. They
// never reach into one another: whatever crosses features goes through here.
#include "apps/iptv_player/screens/player/player_focus.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class IptvNotifier;
class PlayerScreenChannelIndex;
struct IptvChannelModel;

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
    // Opening the parental settings: with a PIN set, the gate asks for it first.
    virtual QCoro::Task<bool> checkPinForParentalSettings() = 0;
    // The locks the parental settings edit; the gate owns and stores them.
    virtual QStringList lockedCategories() const = 0;
    virtual void setCategoryLocked(const QString &category, bool locked) = 0;
    // The stored PIN changed: the gate reads its settings again.
    virtual void reloadParentalSettings() = 0;
    // How startChannel starts an entry.
    struct ChannelStart
    {
        bool freshTracks = false;        // the last entry's audio and subtitle tracks are forgotten
        std::optional<int> startSeconds; // where the main player starts (none: unchanged)
        bool openVodPlayer = false;      // the on-demand player opens on the entry
    };
    // The one way to start an entry in the main player, behind the caller's parental check: the
    // playback error clears and the entry becomes the active channel and the first of the
    // recents, with one rebuild.
    virtual void startChannel(const IptvChannelModel &channel, const ChannelStart &how) = 0;
    // The player forgets the active entry's tracks (the caller rebuilds).
    virtual void forgetPlayerTracks() = 0;
    // The caller has chosen a category; by a tap the phone moves to its item level and the
    // side drawer closes.
    virtual void categoryChosen(bool byTap) = 0;

    // The player's aspect and track choices: the player area owns them, the tools change them
    // (each rebuilds).
    virtual std::optional<double> aspectRatio() const = 0;
    virtual void chooseAspectRatio(std::optional<double> ratio) = 0;
    virtual QStringList audioTracks() const = 0;
    virtual QStringList subtitleTracks() const = 0;
    virtual void chooseTrack(bool audio, const QString &label) = 0;
    virtual bool isNativeFullscreen() const = 0;
    virtual void toggleNativeFullscreen() = 0;
    // The second the main player starts the next title at (0: the beginning; no rebuild).
    virtual void setStartPosition(int seconds) = 0;
    virtual void setMobileVodLevel(int level) = 0;
    // Switches the screen's mode (rebuilds).
    virtual void showMode(const QString &mode) = 0;
    // After the player closes: the last played episode row, else the panel's play button.
    virtual void restoreFocusAfterPlayback() = 0;
    // The offline downloads as last read.
    virtual QList<IptvChannelModel> downloadedChannels() const = 0;
    // Every entry of the loaded list (shared, never copied), as the screen last derived it.
    virtual std::shared_ptr<const PlayerScreenChannelIndex> channelIndex() const = 0;
    // Leaves multi-view as Back does, keeping its slots (rebuilds).
    virtual void leaveMultiView() = 0;

    // Focus intents: at once (the answer to a key) or after the next frame (after a change
    // of state). Whether a target can take focus is what its view last reported.
    virtual void requestFocus(PlayerFocus::Target target, int index = 0, int column = 0) = 0;
    virtual void requestFocusAfterFrame(PlayerFocus::Target target, int index = 0, int column = 0) = 0;
    virtual bool canTakeFocus(PlayerFocus::Target target) const = 0;
};
