#pragma once
// The state of the IPTV player screen: live TV and radio with the player, the guide,
// the videoclub, recordings and multi-view. One class whose methods live in several
// files by concern (build derivation, Back chain, layout, channel list, parental gate,
// category sidebar, player area, ...). QML views are thin and bind to it; the screen
// changes shared state only through IptvNotifier.
//
// Derivations are cached per (channels version, mode) so that a list of 100,000 entries
// stays fluid: the shown items and categories are index vectors into the state's channel
// list, never copies, and the list models are reset only when what they show changes.
#include "apps/iptv_player/models/grouped_series.h"
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_state.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"
#include "cast/core/cast_device.h"
#include "core/preference_keys.h"
#include "core/ui/dialog_answer.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QDateTime>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class CastService;
class CastSession;
class CategorySidebarModel;
class IptvNotifier;
class ScrollController;
class ShownChannelsModel;
class TextEditingController;

class IptvPlayerScreenState : public QObject
{
    Q_OBJECT
    // Everything a rebuild may change notifies through `changed` (one signal, like a rebuild).
    Q_PROPERTY(QString currentMode READ currentMode WRITE setCurrentMode NOTIFY changed)
    Q_PROPERTY(QString selectedCategory READ selectedCategoryText NOTIFY changed)
    Q_PROPERTY(bool hasSelectedCategory READ hasSelectedCategory NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    Q_PROPERTY(bool isSearchVisible READ isSearchVisible WRITE setSearchVisible NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
    Q_PROPERTY(QObject *searchController READ searchControllerObject CONSTANT)
    Q_PROPERTY(QObject *shownItems READ shownItemsModel CONSTANT)
    Q_PROPERTY(QObject *categoryModel READ categoryModelObject CONSTANT)
    Q_PROPERTY(QObject *notifier READ notifierObject CONSTANT)
    Q_PROPERTY(QObject *epgChannelScrollController READ epgChannelScrollControllerObject CONSTANT)
    Q_PROPERTY(QObject *epgGridScrollController READ epgGridScrollControllerObject CONSTANT)

    // Layout classes from the logical view size (QML writes viewWidth/viewHeight).
    Q_PROPERTY(qreal viewWidth READ viewWidth WRITE setViewWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal viewHeight READ viewHeight WRITE setViewHeight NOTIFY layoutChanged)
    Q_PROPERTY(int layoutKind READ layoutKindValue NOTIFY changed)
    Q_PROPERTY(bool isPhone READ isPhone NOTIFY layoutChanged)
    Q_PROPERTY(bool isLandscape READ isLandscape NOTIFY layoutChanged)
    Q_PROPERTY(bool isListMode READ isListMode NOTIFY changed)
    Q_PROPERTY(bool isSidebarInDrawer READ isSidebarInDrawer NOTIFY changed)
    Q_PROPERTY(bool isSidebarFullWidth READ isSidebarFullWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool isWide READ isWide NOTIFY layoutChanged)
    Q_PROPERTY(bool showsCategorySidebar READ showsCategorySidebar NOTIFY changed)
    Q_PROPERTY(int workspaceKind READ workspaceKindValue NOTIFY changed)
    Q_PROPERTY(qreal categorySidebarWidth READ categorySidebarWidth NOTIFY layoutChanged)
    Q_PROPERTY(qreal channelListWidth READ channelListWidth NOTIFY layoutChanged)

    // Player and overlays.
    Q_PROPERTY(bool hasActiveChannel READ hasActiveChannel NOTIFY changed)
    Q_PROPERTY(QString activeStreamUrl READ activeStreamUrl NOTIFY changed)
    Q_PROPERTY(QString currentPlayableUrl READ currentPlayableUrl NOTIFY changed)
    Q_PROPERTY(bool hasPlaybackError READ hasPlaybackError WRITE setHasPlaybackError NOTIFY changed)
    Q_PROPERTY(bool isNativeFullscreen READ isNativeFullscreen NOTIFY changed)
    Q_PROPERTY(bool isInPip READ isInPip NOTIFY changed)
    Q_PROPERTY(bool isMultiView READ isMultiView WRITE setMultiView NOTIFY changed)
    Q_PROPERTY(bool isVodPlayerOpen READ isVodPlayerOpen WRITE setVodPlayerOpen NOTIFY changed)
    Q_PROPERTY(int mobileVodLevel READ mobileVodLevel WRITE setMobileVodLevel NOTIFY changed)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(QString recordingElapsed READ recordingElapsed NOTIFY changed)
    Q_PROPERTY(int startPositionSeconds READ startPositionSeconds NOTIFY changed)
    Q_PROPERTY(QStringList audioTracks READ audioTracks NOTIFY changed)
    Q_PROPERTY(QStringList subtitleTracks READ subtitleTracks NOTIFY changed)
    // The player area (player area file): what the main player is given, the error panel, now/next.
    Q_PROPERTY(QString playerStreamUrl READ _playerStreamUrl NOTIFY changed)
    Q_PROPERTY(bool showsPlaybackError READ _showsPlaybackError NOTIFY changed)
    Q_PROPERTY(QVariantMap liveGuide READ _liveGuide NOTIFY changed)
    Q_PROPERTY(qreal layoutAspectRatio READ _layoutAspectRatio NOTIFY changed)
    // The player's aspect: undefined (natural), Infinity (fill) or a ratio; chosen tracks ("" for none).
    Q_PROPERTY(QVariant playerAspectRatio READ _playerAspectRatio NOTIFY changed)
    Q_PROPERTY(QString selectedAudioTrack READ _selectedAudioTrackText NOTIFY changed)
    Q_PROPERTY(QString selectedSubtitleTrack READ _selectedSubtitleTrackText NOTIFY changed)

    // Dialogs: the loading dialog follows the parsing flag; exit and PIN dialogs are
    // asked for by the state and answered by their QML views.
    Q_PROPERTY(bool isLoadingDialogVisible READ isLoadingDialogVisible NOTIFY changed)
    Q_PROPERTY(bool isExitDialogOpen READ isExitDialogOpen NOTIFY changed)
    Q_PROPERTY(bool isPinDialogOpen READ isPinDialogOpen NOTIFY changed)
    Q_PROPERTY(QString pinDialogCategory READ pinDialogCategory NOTIFY changed)
    Q_PROPERTY(int pinDigitCount READ pinDigitCount NOTIFY pinEntryChanged)
    Q_PROPERTY(bool pinErrorVisible READ pinErrorVisible NOTIFY pinEntryChanged)

public:
    // Modes and pseudo-categories, compared as plain strings.
    static inline const QString kModeLive = QStringLiteral("Live TV");
    static inline const QString kModeMovies = QStringLiteral("Movies");
    static inline const QString kModeSeries = QStringLiteral("Series");
    static inline const QString kModeRadios = QStringLiteral("Radios");
    static inline const QString kModeFavorites = QStringLiteral("Favoritos");
    static inline const QString kModeRecents = QStringLiteral("Recientes");
    static inline const QString kModeRecordings = QStringLiteral("Grabaciones");
    static inline const QString kModeEpg = QStringLiteral("EPG");
    static inline const QString kCategoryHome = QStringLiteral("Inicio");
    static inline const QString kCategoryFavorites = QStringLiteral("Mis Favoritos");
    static inline const QString kCategoryRecents = QStringLiteral("Vistos Recientemente");
    static inline const QString kCategoryOther = QStringLiteral("Otros");
    static inline const QString kLockedCategoriesKey = PreferenceKeys::lockedCategories;
    static inline const QString kParentalPinKey = PreferenceKeys::parentalPin;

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

    // ---------------------------------------------------------------- lifecycle (state file)
    void initState();
    // Derives mode, categories, category in force and shown items from the notifier's state
    // and the screen's fields. Cheap when nothing relevant changed.
    void build();
    Q_INVOKABLE void dispose();
    bool isDisposed() const { return m_disposed; }
    // setState: runs the change, rebuilds, notifies.
    template<typename F> void setState(F &&change)
    {
        change();
        build();
        emit changed();
    }

    // ---------------------------------------------------------------- back and exit
    // The Back handler of every layout but picture-in-picture; first matching case only.
    Q_INVOKABLE void handleBack();
    BackAction _handleBack(bool phoneLayout);
    QCoro::Task<bool> _showExitConfirmation();
    // The exit dialog's answer (Back on the dialog answers false).
    Q_INVOKABLE void answerExitConfirmation(bool confirmed);
    void _restoreFocusAfterPlayback();
    Q_INVOKABLE void _toggleNativeFullscreen();
    void _onPiPChanged();
    void _onSchedulerChanged();
    Q_INVOKABLE QString _tr(const QString &key) const;
    void _loadSession();
    // Key handler of the guide's search field (Escape and ArrowDown leave it); true when handled.
    Q_INVOKABLE bool _searchFieldKey(int key, bool keyUp);
    // The loading dialog reports itself (its root item) when shown and null when closed.
    Q_INVOKABLE void setLoadingDialogContext(QQuickItem *dialog);

    // ---------------------------------------------------------------- layout classes
    static bool isPhoneSize(qreal width, qreal height);
    static bool isSidebarInDrawerAt(qreal width, bool listMode);
    static bool isSidebarFullWidthAt(qreal width);
    static bool isWideAt(qreal width);
    static qreal categorySidebarWidthAt(qreal width, qreal height);
    static qreal channelListWidthAt(qreal width, qreal height);
    static bool isListModeName(const QString &mode);
    LayoutKind layoutKind() const;

    // ---------------------------------------------------------------- build derivation
    // The categories of build (mode's list, "Otros" last) and the items shown.
    const QStringList &categories() const;
    QList<IptvChannelModel> shownItems() const;
    QList<IptvChannelModel> baseItems() const;
    int shownCount() const;
    // Items of the base list under a category ("Otros" for none); in "Favoritos" all of them.
    int categoryCount(const QString &category) const;

    // ---------------------------------------------------------------- category sidebar
    // The classifier: "language", "flag", "cleanName".
    QVariantMap _parseCategoryLanguage(const QString &name) const;
    struct LanguageGroup
    {
        QString language;
        QString flag;
        QStringList categories;
    };
    QList<LanguageGroup> _groupCategoriesByLanguage(const QStringList &names) const;
    // Whether the sidebar shows one flat list (DTT list, fewer than 2 groups, radio mode).
    bool isCategorySidebarFlat() const;
    // A row chose a category: tap (also sets the phone level and, in a drawer, closes it
    // through the view) or activation key (only the category).
    Q_INVOKABLE void chooseCategory(const QString &category, bool byTap);
    QCoro::Task<bool> _chooseCategory(QString category, bool byTap);
    Q_INVOKABLE void toggleLanguageGroup(const QString &language);
    // The full-width sidebar's back arrow outside a drawer: closes the screen without asking,
    // or, when it is the only route, replaces it with the playlist lobby.
    Q_INVOKABLE void _categorySidebarBack();

    // ---------------------------------------------------------------- channel list
    void _selectChannel(const IptvChannelModel &channel);
    QCoro::Task<void> _selectParentalChannel(IptvChannelModel channel);
    // A row of the shown list was activated (tap or key).
    Q_INVOKABLE void activateShownRow(int row);
    // Any start path that has an entry as a map (the guide, the recents, the phone rows).
    Q_INVOKABLE void selectParentalEntry(const QVariantMap &entry);
    Q_INVOKABLE void setSearchText(const QString &text);
    // Whether an address from an entry may reach the player: http, https, rtmp(s), rtsp, udp,
    // rtp; a local file only when the user picked it (a recording, a download, a local file).
    static bool isPlayableAddress(const QString &address, bool userChosenLocalFile = false);

    // ---------------------------------------------------------------- parental gate
    QCoro::Task<void> _loadParentalSettings();
    QCoro::Task<bool> _checkParentalPin(QString category);
    // The PIN dialog's keypad: digits, backspace, cancel.
    Q_INVOKABLE void pinKeyDigit(int digit);
    Q_INVOKABLE void pinKeyBackspace();
    Q_INVOKABLE void pinCancel();
    // Whether four entered digits match the stored form (SHA-256 hex, or four plain digits).
    static bool pinMatches(const QString &entered, const QString &stored);

    // ---------------------------------------------------------------- player area (player area file)
    // The URL handed to the main player for an entry's stream URL and type.
    QString _getPlayableStreamUrl(const QString &streamUrl, const QString &type) const;
    // What the main player plays: the playable URL, or nothing while the error panel
    // stands in its place or when the active entry's address may not be played.
    QString _playerStreamUrl() const;
    bool _showsPlaybackError() const;
    // Now/next cards of the active channel (texts and progress), from the guide at this moment.
    QVariantMap _liveGuide() const;
    // The aspect of the player boxes: 16/9 when natural or stretched.
    qreal _layoutAspectRatio() const;
    QVariant _playerAspectRatio() const;
    QString _selectedAudioTrackText() const { return _selectedAudioTrack.value_or(QString()); }
    QString _selectedSubtitleTrackText() const { return _selectedSubtitleTrack.value_or(QString()); }
    // The main player's callbacks.
    Q_INVOKABLE void _onPlayerError();
    Q_INVOKABLE void _onPlayerTracksChanged(const QStringList &audioLabels, const QStringList &subtitleLabels);
    Q_INVOKABLE void _onPlayerProgress(const QString &streamUrl, int seconds);
    // The clock of the now/next cards (tests set a fixed one).
    std::function<QDateTime()> m_guideClock;

    // ---------------------------------------------------------------- rail, top bar, phone layout (rail file)
    // Whether the rail offers a type's mode: every type while a list loads or when it is empty.
    Q_INVOKABLE bool _isTypePresent(const QString &type) const;
    // Runs the rail button of a translation key; true when the drawer holding the rail closes.
    Q_INVOKABLE bool _railAction(const QString &key, bool inDrawer);
    Q_INVOKABLE void _reload();
    // ArrowRight on the active recordings button: into the recordings workspace when it can take focus.
    Q_INVOKABLE bool _focusRecordingsTab();
    Q_INVOKABLE bool _isActiveChannelFavorite() const;
    Q_INVOKABLE void _toggleActiveChannelFavorite();

    // ---------------------------------------------------------------- calls into parts built later
    // Until those parts are built, these calls have nothing behind them.
    QCoro::Task<void> _loadVodProgress();
    QCoro::Task<void> _loadDownloadedChannels();
    Q_INVOKABLE void _showProfileDialog();
    Q_INVOKABLE void _showSettingsDialog();
    Q_INVOKABLE void _showLanguageSelectionDialog();
    Q_INVOKABLE void _showParentalSettingsMenu();
    QQuickItem *_getFirstEpgChannelFocusNode(const QList<IptvChannelModel> &channels) const;
    QQuickItem *_getFirstEpgProgramFocusNode(const QList<IptvChannelModel> &channels) const;
    // Takes focus out of the guide's search field to its first channel row, else its first programme.
    void _leaveSearchFieldForGuide();

    // ---------------------------------------------------------------- focus nodes from QML
    // Views hand their focusable items over by field name ("_playerControlsFocusNode", ...).
    Q_INVOKABLE void setFocusNode(const QString &field, QQuickItem *item);
    Q_INVOKABLE bool focusPlayerControls();
    // Moves focus from `from` by geometry in the arrow key's direction (text fields use it).
    Q_INVOKABLE bool moveFocus(QQuickItem *from, int key);

    // ---------------------------------------------------------------- QML accessors
    QString currentMode() const { return _currentMode; }
    void setCurrentMode(const QString &mode);
    QString selectedCategoryText() const { return _selectedCategory.value_or(QString()); }
    bool hasSelectedCategory() const { return _selectedCategory.has_value(); }
    QString searchQuery() const { return _searchQuery; }
    bool isSearchVisible() const { return _isSearchVisible; }
    void setSearchVisible(bool visible);
    QObject *searchControllerObject() const;
    QObject *shownItemsModel() const;
    QObject *categoryModelObject() const;
    QObject *notifierObject() const;
    QObject *epgChannelScrollControllerObject() const;
    QObject *epgGridScrollControllerObject() const;
    IptvNotifier *notifier() const { return m_notifier; }
    ShownChannelsModel *shownModel() const { return m_shownModel; }
    CategorySidebarModel *categoryModel() const { return m_categoryModel; }
    TextEditingController *searchController() const { return _searchController; }

    qreal viewWidth() const { return m_viewWidth; }
    qreal viewHeight() const { return m_viewHeight; }
    void setViewWidth(qreal w);
    void setViewHeight(qreal h);
    void setViewSize(qreal w, qreal h);
    int layoutKindValue() const { return int(layoutKind()); }
    bool isPhone() const { return isPhoneSize(m_viewWidth, m_viewHeight); }
    bool isLandscape() const { return m_viewWidth > m_viewHeight; }
    bool isListMode() const { return isListModeName(_currentMode); }
    bool isSidebarInDrawer() const { return isSidebarInDrawerAt(m_viewWidth, isListMode()); }
    bool isSidebarFullWidth() const { return isSidebarFullWidthAt(m_viewWidth); }
    bool isWide() const { return isWideAt(m_viewWidth); }
    bool showsCategorySidebar() const { return !isSidebarInDrawer() && !isListMode(); }
    WorkspaceKind workspaceKind() const;
    int workspaceKindValue() const { return int(workspaceKind()); }
    qreal categorySidebarWidth() const { return categorySidebarWidthAt(m_viewWidth, m_viewHeight); }
    qreal channelListWidth() const { return channelListWidthAt(m_viewWidth, m_viewHeight); }

    bool hasActiveChannel() const;
    QString activeStreamUrl() const;
    QString currentPlayableUrl() const { return _currentPlayableUrl; }
    bool hasPlaybackError() const { return _hasPlaybackError; }
    void setHasPlaybackError(bool v);
    bool isNativeFullscreen() const { return _isNativeFullscreen; }
    bool isInPip() const { return _isInPip; }
    bool isMultiView() const { return _isMultiView; }
    void setMultiView(bool v);
    bool isVodPlayerOpen() const { return _isVodPlayerOpen; }
    void setVodPlayerOpen(bool v);
    int mobileVodLevel() const { return _mobileVodLevel; }
    void setMobileVodLevel(int level);
    bool isRecording() const { return _isRecording; }
    QString recordingElapsed() const { return _recordingElapsed; }
    int startPositionSeconds() const { return _startPositionSeconds; }
    QStringList audioTracks() const { return _audioTracks; }
    QStringList subtitleTracks() const { return _subtitleTracks; }

    bool isLoadingDialogVisible() const;
    bool isExitDialogOpen() const { return m_exitDialogOpen; }
    bool isPinDialogOpen() const { return m_pinDialogCategory.has_value(); }
    QString pinDialogCategory() const { return m_pinDialogCategory.value_or(QString()); }
    int pinDigitCount() const { return int(m_pinEntry.size()); }
    bool pinErrorVisible() const { return m_pinErrorVisible; }

    // ================================================================ fields, in declaration order
    QString _currentMode;                                  // set in initState
    std::optional<QString> _selectedCategory;
    QString _searchQuery;
    TextEditingController *_searchController = nullptr;
    bool _isSearchVisible = false;
    std::shared_ptr<CastService> _castService;
    std::shared_ptr<CastSession> _castSession;
    bool _isDiscovering = false;
    QList<CastDevice> _discoveredDevices;
    QMetaObject::Connection _discoverySubscription;
    QMetaObject::Connection _downloadProgressSubscription;
    bool _isCasting = false;
    std::optional<QString> _castDeviceName;
    bool _hasPlaybackError = false;
    QString _currentPlayableUrl;
    std::optional<IptvChannelModel> _lastActiveChannel;
    bool _isVodPlayerOpen = false;
    std::optional<GroupedSeries> _selectedSeries;
    int _selectedSeason = 1;
    QSet<QString> _expandedLanguageGroups;
    QSet<QString> _expandedEpgChannels;
    int _mobileVodLevel = 0;
    int _recordingsTab = 0;
    int _pvrSubTab = 0;
    QPointer<QQuickItem> _loadingDialogContext;
    bool _isInPip = false;
    bool _isNativeFullscreen = false;
    QPointer<QQuickItem> _playerControlsFocusNode;
    QPointer<QQuickItem> _detailPlayButtonFocusNode;
    QPointer<QQuickItem> _seasonsFocusNode;
    QPointer<QQuickItem> _vodPlayerFocusNode;
    QPointer<QQuickItem> _recordingsTabFocusNode;
    QList<QPointer<QQuickItem>> _episodeFocusNodes;
    std::optional<int> _lastPlayedEpisodeIndex;
    QPointer<QQuickItem> _searchFocusNode;
    QHash<QString, QPointer<QQuickItem>> _epgProgramFocusNodes;
    QHash<QString, QPointer<QQuickItem>> _epgChannelFocusNodes;
    std::optional<QList<IptvChannelModel>> _epgVisibleChannels;
    ScrollController *_epgChannelScrollController = nullptr;  // made in initState
    ScrollController *_epgGridScrollController = nullptr;     // made in initState
    bool _isSyncingGridScroll = false;
    bool _isSyncingChannelScroll = false;
    QHash<QString, int> _vodProgress;
    int _startPositionSeconds = 0;
    QPointer<QObject> _playerKey;                              // the one main player object
    QSet<QString> _lockedCategories;
    QSet<QString> _sessionUnlockedCategories;
    bool _isMultiView = false;
    int _multiViewScreenCount = 2;
    std::array<std::optional<IptvChannelModel>, 4> _multiViewSlots;
    int _activeSlotIndex = 0;
    bool _isRecording = false;
    QString _recordingElapsed = QStringLiteral("00:00");
    QPointer<QTimer> _recordingTimer;
    QStringList _audioTracks;
    QStringList _subtitleTracks;
    std::optional<QString> _selectedAudioTrack;
    std::optional<QString> _selectedSubtitleTrack;
    QList<IptvChannelModel> _downloadedChannels;
    QPointer<QTimer> _sleepTimer;
    std::optional<int> _sleepMinutesLeft;
    std::optional<double> _aspectRatio;
    bool _isSpeedTestRunning = false;
    double _speedTestMbps = 0.0;
    double _speedTestProgress = 0.0;
    QString _speedTestMessage;

signals:
    void changed();
    void layoutChanged();
    void pinEntryChanged();
    // The views open their dialogs on these.
    void exitConfirmationRequested();
    void exitConfirmationAnswered(bool confirmed);
    void pinDialogRequested(const QString &category);
    void pinDialogClosed(bool allowed);
    // A category was chosen by a tap inside the drawer: the drawer closes.
    void closeDrawerRequested();
    // The app left the screen (confirmed exit).
    void exited();
    // Focus should move to this item after the next frame.
    void focusRequested(QQuickItem *item);

private:
    void onNotifierState(const IptvState &state);
    void linkScrollControllers();
    void deriveModeFallback(const IptvState &state);
    void deriveCategoryInForce();
    void deriveShownItems();
    void deriveBase(const IptvState &state);
    void updateSidebarRows();
    void refreshListIndices(const IptvState &state);
    void answerPin(bool allowed);
    bool activeChannelChanged(const IptvState &state) const;

    IptvNotifier *m_notifier = nullptr;
    bool m_disposed = false;
    bool m_initialized = false;
    qreal m_viewWidth = 1280;
    qreal m_viewHeight = 720;

    // Derivation caches (per list and mode).
    std::shared_ptr<const PlayerScreenChannelIndex> m_index;          // the channels
    std::shared_ptr<const PlayerScreenChannelIndex> m_favoritesIndex;
    std::shared_ptr<const PlayerScreenChannelIndex> m_recentsIndex;
    std::shared_ptr<const PlayerScreenChannelIndex> m_baseIndex;      // the list the base items live in
    const PlayerScreenChannelIndex::View *m_baseView = nullptr;       // base items of the mode
    QStringList m_categories;
    struct SearchCache
    {
        std::shared_ptr<const QVector<int>> base;
        QString lowerQuery;
        std::shared_ptr<const QVector<int>> rows;
    } m_searchCache;
    bool m_sidebarDirty = true;
    QString m_sidebarPlaylistUrl;
    ShownChannelsModel *m_shownModel = nullptr;
    CategorySidebarModel *m_categoryModel = nullptr;
    QString m_lastDerivedMode;

    // Dialogs.
    bool m_exitDialogOpen = false;
    QPointer<DialogAnswer> m_exitAnswer;
    QPointer<DialogAnswer> m_pinAnswer;
    std::optional<QString> m_pinDialogCategory;
    QString m_pinEntry;
    bool m_pinErrorVisible = false;
    QTimer *m_pinErrorTimer = nullptr;
    bool m_parentalSettingsLoaded = false;
};
