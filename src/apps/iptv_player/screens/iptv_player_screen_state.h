#pragma once
// The state of the IPTV player screen: live TV and radio with the player, the guide, the
// videoclub, recordings and multi-view. The screen itself keeps the lifecycle, the Back chain,
// the layout classes, the rail and the screen's dialogs; each feature lives in its own small
// controller (screens/player/), exposed to QML as a constant property with its own change
// signals. Controllers reach one another only through this screen (PlayerScreenShell).
//
// Focus is asked for by naming a target (PlayerFocus::Target): the screen emits focusRequested
// and the view that owns the item gives it focus. The views report which targets can take focus.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_state.h"
#include "apps/iptv_player/screens/player/casting_controller.h"
#include "apps/iptv_player/screens/player/guide_controller.h"
#include "apps/iptv_player/screens/player/live_channel_list_controller.h"
#include "apps/iptv_player/screens/player/multi_view_controller.h"
#include "apps/iptv_player/screens/player/parental_gate_controller.h"
#include "apps/iptv_player/screens/player/player_area_controller.h"
#include "apps/iptv_player/screens/player/player_focus.h"
#include "apps/iptv_player/screens/player/player_screen_modes.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "apps/iptv_player/screens/player/player_tools_controller.h"
#include "apps/iptv_player/screens/player/rail_dialogs_controller.h"
#include "apps/iptv_player/screens/player/recordings_controller.h"
#include "apps/iptv_player/screens/player/videoclub_controller.h"
#include "core/ui/dialog_answer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class IptvNotifier;

class IptvPlayerScreenState : public QObject, public PlayerScreenShell, public PlayerScreenModes
{
    Q_OBJECT
    Q_PROPERTY(QObject *notifier READ notifierObject CONSTANT)
    // The features.
    Q_PROPERTY(LiveChannelListController *liveList READ liveList CONSTANT)
    Q_PROPERTY(PlayerAreaController *playerArea READ playerArea CONSTANT)
    Q_PROPERTY(ParentalGateController *parentalGate READ parentalGate CONSTANT)
    Q_PROPERTY(PlayerToolsController *playerTools READ playerTools CONSTANT)
    Q_PROPERTY(GuideController *guide READ guide CONSTANT)
    Q_PROPERTY(VideoclubController *videoclub READ videoclub CONSTANT)
    Q_PROPERTY(RecordingsController *recordings READ recordings CONSTANT)
    Q_PROPERTY(MultiViewController *multiView READ multiView CONSTANT)
    Q_PROPERTY(CastingController *casting READ casting CONSTANT)
    Q_PROPERTY(RailDialogsController *railDialogs READ railDialogs CONSTANT)

    // Layout classes from the logical view size (QML writes viewWidth/viewHeight).
    Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool isPhone READ isPhone NOTIFY layoutChanged)
    Q_PROPERTY(bool isLandscape READ isLandscape NOTIFY layoutChanged)
    Q_PROPERTY(bool isSidebarFullWidth READ isSidebarFullWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool isWide READ isWide NOTIFY layoutChanged)
    Q_PROPERTY(qreal categorySidebarWidth READ categorySidebarWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal channelListWidth READ channelListWidth NOTIFY layoutChanged)
    Q_PROPERTY(int layoutKind READ layoutKindValue NOTIFY layoutKindChanged)
    Q_PROPERTY(bool isListMode READ isListMode NOTIFY workspaceChanged)
    Q_PROPERTY(bool isSidebarInDrawer READ isSidebarInDrawer NOTIFY workspaceChanged)
    Q_PROPERTY(bool showsCategorySidebar READ showsCategorySidebar NOTIFY workspaceChanged)
    Q_PROPERTY(int workspaceKind READ workspaceKindValue NOTIFY workspaceChanged)
    Q_PROPERTY(bool isNativeFullscreen READ isNativeFullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(bool isInPip READ isInPip NOTIFY pipChanged)
    Q_PROPERTY(int mobileVodLevel READ mobileVodLevel WRITE setMobileVodLevel NOTIFY mobileVodLevelChanged)
    // The phone player strip's star.
    Q_PROPERTY(bool isActiveChannelFavorite READ _isActiveChannelFavorite NOTIFY activeChannelFavoriteChanged)

    // Dialogs: the loading dialog follows the parsing flag; the exit dialog is asked for by
    // the screen and answered by its QML view.
    Q_PROPERTY(bool isLoadingDialogVisible READ isLoadingDialogVisible NOTIFY loadingDialogChanged)
    Q_PROPERTY(bool isExitDialogOpen READ isExitDialogOpen NOTIFY exitDialogChanged)

public:
    enum class LayoutKind { Fullscreen, Pip, MultiView, Phone, Desktop };
    Q_ENUM(LayoutKind)
    enum class WorkspaceKind { ChannelList, Videoclub, EpgGrid };
    Q_ENUM(WorkspaceKind)
    // What one Back did (tests and the phone layout read it).
    enum class BackAction { Ignored, ClosedDialog, LeftFullscreen, LeftMultiView, ClosedVodPlayer, ClosedSeries, ClearedEpgSearch, AskedExit };
    Q_ENUM(BackAction)

    // `notifier` is the app-wide iptvProvider() when null. The constructor runs construction
    // and initState; dispose() runs from the destructor when it was not called before.
    explicit IptvPlayerScreenState(QObject *parent = nullptr);
    explicit IptvPlayerScreenState(IptvNotifier *notifier, QObject *parent = nullptr);
    ~IptvPlayerScreenState() override;

    // ---------------------------------------------------------------- lifecycle
    void initState();
    // Derives mode, categories, category in force, shown items and the playable URL from the
    // notifier's state and the controllers' fields. Cheap when nothing relevant changed.
    void build();
    // build, then every controller notifies what changed.
    void rebuild() override;
    // How many times the screen has built (tests and benchmarks count the work of an action).
    int buildCount() const { return m_buildCount; }
    Q_INVOKABLE void dispose();
    bool isDisposed() const override { return m_disposed; }

    LiveChannelListController *liveList() const { return m_liveList; }
    PlayerAreaController *playerArea() const { return m_playerArea; }
    ParentalGateController *parentalGate() const { return m_parentalGate; }
    PlayerToolsController *playerTools() const { return m_playerTools; }
    GuideController *guide() const { return m_guide; }
    VideoclubController *videoclub() const { return m_videoclub; }
    RecordingsController *recordings() const { return m_recordings; }
    MultiViewController *multiView() const { return m_multiView; }
    CastingController *casting() const { return m_casting; }
    RailDialogsController *railDialogs() const { return m_railDialogs; }

    // ---------------------------------------------------------------- back and exit
    // The Back handler of every layout but picture-in-picture; first matching case only.
    Q_INVOKABLE void handleBack();
    BackAction _handleBack(bool phoneLayout);
    QCoro::Task<bool> _showExitConfirmation();
    // The exit dialog's answer (Back on the dialog answers false).
    Q_INVOKABLE void answerExitConfirmation(bool confirmed);
    void _restoreFocusAfterPlayback();
    Q_INVOKABLE void _toggleNativeFullscreen();
    // Escape or the ✕ of the fullscreen layout: the window's fullscreen ends; the fullscreen
    // a landscape phone-sized window shows by itself gives way to the phone layout (playing on)
    // until the window leaves that size.
    Q_INVOKABLE void leaveFullscreen();
    void _onPiPChanged();
    void _onSchedulerChanged();
    Q_INVOKABLE QString _tr(const QString &key) const;
    // Key handler of the guide's search field (Escape and ArrowDown leave it); true when handled.
    Q_INVOKABLE bool _searchFieldKey(int key, bool keyUp);
    // Takes focus out of the guide's search field to its first channel cell, else its first programme.
    void _leaveSearchFieldForGuide();
    // The loading dialog reports itself when shown and when closed.
    Q_INVOKABLE void setLoadingDialogShown(bool shown);
    bool _loadingDialogContext() const { return m_loadingDialogShown; }

    // ---------------------------------------------------------------- focus intents
    // Views report whether a target they own can take focus now (shown and enabled).
    Q_INVOKABLE void reportFocusable(int target, bool canTakeFocus);
    bool canTakeFocus(PlayerFocus::Target target) const override;
    void requestFocus(PlayerFocus::Target target, int index = 0, int column = 0) override;
    void requestFocusAfterFrame(PlayerFocus::Target target, int index = 0, int column = 0) override;

    // ---------------------------------------------------------------- layout classes
    static bool isPhoneSize(qreal width, qreal height);
    static bool isSidebarInDrawerAt(qreal width, bool listMode);
    static bool isSidebarFullWidthAt(qreal width);
    static bool isWideAt(qreal width);
    static qreal categorySidebarWidthAt(qreal width, qreal height);
    static qreal channelListWidthAt(qreal width, qreal height);
    static bool isListModeName(const QString &mode);
    LayoutKind layoutKind() const;
    WorkspaceKind workspaceKind() const;

    // ---------------------------------------------------------------- rail, top bar, phone layout
    // Runs the rail button of a translation key; true when the drawer holding the rail closes.
    Q_INVOKABLE bool _railAction(const QString &key, bool inDrawer);
    Q_INVOKABLE void _reload();
    // ArrowRight on the active recordings button: into the recordings workspace when it can take focus.
    Q_INVOKABLE bool _focusRecordingsTab();
    Q_INVOKABLE bool _isActiveChannelFavorite() const;
    Q_INVOKABLE void _toggleActiveChannelFavorite();

    // ---------------------------------------------------------------- accessors
    IptvNotifier *notifier() const override { return m_notifier; }
    QObject *notifierObject() const;
    QString currentMode() const override { return m_liveList->currentMode(); }
    QString currentPlayableUrl() const override { return m_playerArea->currentPlayableUrl(); }
    qreal viewWidth() const { return m_viewWidth; }
    qreal viewHeight() const { return m_viewHeight; }
    void setViewWidth(qreal w);
    void setViewHeight(qreal h);
    void setViewSize(qreal w, qreal h);
    int layoutKindValue() const { return int(layoutKind()); }
    bool isPhone() const override { return isPhoneSize(m_viewWidth, m_viewHeight); }
    bool isFullscreenLayout() const override { return layoutKind() == LayoutKind::Fullscreen; }
    bool isLandscape() const { return m_viewWidth > m_viewHeight; }
    bool isListMode() const { return isListModeName(currentMode()); }
    bool isSidebarInDrawer() const { return isSidebarInDrawerAt(m_viewWidth, isListMode()); }
    bool isSidebarFullWidth() const { return isSidebarFullWidthAt(m_viewWidth); }
    bool isWide() const { return isWideAt(m_viewWidth); }
    bool showsCategorySidebar() const { return !isSidebarInDrawer() && !isListMode(); }
    int workspaceKindValue() const { return int(workspaceKind()); }
    qreal categorySidebarWidth() const { return categorySidebarWidthAt(m_viewWidth, m_viewHeight); }
    qreal channelListWidth() const { return channelListWidthAt(m_viewWidth, m_viewHeight); }
    bool isNativeFullscreen() const override { return _isNativeFullscreen; }
    bool isInPip() const { return _isInPip; }
    int mobileVodLevel() const { return _mobileVodLevel; }
    void setMobileVodLevel(int level) override;
    void showMode(const QString &mode) override { m_liveList->setCurrentMode(mode); }
    bool isLoadingDialogVisible() const;
    bool isExitDialogOpen() const { return m_exitDialogOpen; }

    // ---------------------------------------------------------------- what controllers ask of the screen
    QCoro::Task<bool> checkParentalPin(QString category) override;
    QCoro::Task<bool> checkPinForParentalSettings() override;
    QStringList lockedCategories() const override;
    void setCategoryLocked(const QString &category, bool locked) override;
    void reloadParentalSettings() override;
    void startChannel(const IptvChannelModel &channel, const ChannelStart &how) override;
    void forgetPlayerTracks() override;
    void categoryChosen(bool byTap) override;
    std::optional<double> aspectRatio() const override;
    void chooseAspectRatio(std::optional<double> ratio) override;
    QStringList audioTracks() const override;
    QStringList subtitleTracks() const override;
    void chooseTrack(bool audio, const QString &label) override;
    void toggleNativeFullscreen() override { _toggleNativeFullscreen(); }
    void setStartPosition(int seconds) override;
    void restoreFocusAfterPlayback() override { _restoreFocusAfterPlayback(); }
    QList<IptvChannelModel> downloadedChannels() const override;
    std::shared_ptr<const PlayerScreenChannelIndex> channelIndex() const override;
    void leaveMultiView() override;

signals:
    void layoutChanged();
    void layoutKindChanged();
    void workspaceChanged();
    void fullscreenChanged();
    void pipChanged();
    void mobileVodLevelChanged();
    void activeChannelFavoriteChanged();
    void loadingDialogChanged();
    void exitDialogChanged();
    // The views open their dialogs on these.
    void exitConfirmationRequested();
    void exitConfirmationAnswered(bool confirmed);
    // A category was chosen by a tap inside the drawer: the drawer closes.
    void closeDrawerRequested();
    // The app left the screen (confirmed exit).
    void exited();
    // The view owning the target (a PlayerFocus::Target, with its row and column) gives it focus.
    void focusRequested(int target, int index, int column);

private:
    // Runs the change, rebuilds, notifies.
    template<typename F> void setState(F &&change)
    {
        change();
        rebuild();
    }
    void onNotifierState(const IptvState &state);
    // Every controller, then the screen, notifies what changed since the last time.
    void publish();

    IptvNotifier *m_notifier = nullptr;
    bool m_disposed = false;
    bool m_initialized = false;
    int m_buildCount = 0;
    qreal m_viewWidth = 1280;
    qreal m_viewHeight = 720;

    LiveChannelListController *m_liveList = nullptr;
    PlayerAreaController *m_playerArea = nullptr;
    ParentalGateController *m_parentalGate = nullptr;
    PlayerToolsController *m_playerTools = nullptr;
    GuideController *m_guide = nullptr;
    VideoclubController *m_videoclub = nullptr;
    RecordingsController *m_recordings = nullptr;
    MultiViewController *m_multiView = nullptr;
    CastingController *m_casting = nullptr;
    RailDialogsController *m_railDialogs = nullptr;

    // Fields of the screen itself.
    int _mobileVodLevel = 0;
    bool m_loadingDialogShown = false;  // the loading dialog's view is open
    bool _isInPip = false;
    bool _isNativeFullscreen = false;
    bool _landscapeFullscreenDismissed = false;

    // Targets whose views reported they can take focus.
    QSet<int> m_focusable;

    // The exit dialog.
    bool m_exitDialogOpen = false;
    QPointer<DialogAnswer> m_exitAnswer;

    // What the last publish told the views.
    struct Published
    {
        int layoutKind = -1;
        int workspaceKind = -1;
        bool listMode = false;
        bool drawer = false;
        bool sidebar = false;
        bool fullscreen = false;
        bool pip = false;
        int mobileVodLevel = 0;
        bool favorite = false;
        bool loading = false;
    } m_published;
};
