// Construction, initState, dispose and the QML-facing accessors of the player screen.
#include "apps/iptv_player/screens/iptv_player_screen_state.h"

#include "apps/iptv_player/providers/iptv_locale_notifier.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "cast/core/cast_service.h"
#include "core/ui/scroll_controller.h"
#include "core/ui/text_editing_controller.h"
#include "core/utils/detached_task.h"
#include "core/utils/iptv_local_proxy.h"
#include "core/utils/pip_helper.h"
#include "core/utils/pwa_helper.h"

#include <QtQml>

namespace {

QCoro::Task<void> disposeCastService(std::shared_ptr<CastService> service)
{
    // The service must outlive its own dispose task: the shared pointer lives in this frame.
    try {
        co_await service->dispose();
    } catch (...) {
    }
}

QCoro::Task<void> releaseWakeLock()
{
    co_await PwaHelper::releaseWakeLock();
}

QCoro::Task<void> requestWakeLock()
{
    co_await PwaHelper::requestWakeLock();
}
} // namespace

IptvPlayerScreenState::IptvPlayerScreenState(QObject *parent) : IptvPlayerScreenState(nullptr, parent) {}

IptvPlayerScreenState::IptvPlayerScreenState(IptvNotifier *notifier, QObject *parent)
    : QObject(parent), m_notifier(notifier ? notifier : &iptvProvider())
{
    // Construction: the controller and the models; the focus nodes and the player arrive
    // from the views as they are created.
    _searchController = new TextEditingController(this);
    m_shownModel = new ShownChannelsModel(this);
    m_categoryModel = new CategorySidebarModel(this);
    m_pinErrorTimer = new QTimer(this);
    m_pinErrorTimer->setSingleShot(true);
    m_pinErrorTimer->setInterval(1000);
    connect(m_pinErrorTimer, &QTimer::timeout, this, [this] {
        m_pinErrorVisible = false;
        emit pinEntryChanged();
    });
    connect(_searchController, &TextEditingController::textChanged, this, [this](const QString &text) {
        const QString query = text.trimmed();
        if (query != _searchQuery)
            setState([&] { _searchQuery = query; });
    });
    connect(m_notifier, &IptvNotifier::stateChanged, this, &IptvPlayerScreenState::onNotifierState);
    initState();
}

IptvPlayerScreenState::~IptvPlayerScreenState()
{
    dispose();
}

void IptvPlayerScreenState::initState()
{
    if (m_initialized)
        return;
    m_initialized = true;
    // The guide's search field installs its key handler through _searchFieldKey.
    _currentMode = kModeLive;
    _selectedCategory.reset();

    _epgChannelScrollController = new ScrollController(this);
    _epgGridScrollController = new ScrollController(this);
    linkScrollControllers();

    // Locked categories are read before anything else can start a channel.
    runDetached(_loadParentalSettings());
    runDetached(_loadVodProgress());
    runDetached(_loadDownloadedChannels());
    _loadSession();

    PipHelper::initialize();
    connect(PipHelper::isInPipNotifier(), &ObservableBool::valueChanged, this, &IptvPlayerScreenState::_onPiPChanged);
    _onPiPChanged();

    // Orientation preferences do not apply to a desktop window.
    IptvRecordingScheduler::instance().init();
    connect(&IptvRecordingScheduler::instance(), &IptvRecordingScheduler::changed, this,
            &IptvPlayerScreenState::_onSchedulerChanged);
    requestWakeLock();

    build();
}

void IptvPlayerScreenState::linkScrollControllers()
{
    // Each column follows the other; the flags stop the two listeners from answering each other.
    connect(_epgChannelScrollController, &ScrollController::offsetChanged, this, [this](qreal offset) {
        if (_isSyncingChannelScroll)
            return;
        _isSyncingGridScroll = true;
        if (_epgGridScrollController->hasClients())
            _epgGridScrollController->jumpTo(offset);
        _isSyncingGridScroll = false;
    });
    connect(_epgGridScrollController, &ScrollController::offsetChanged, this, [this](qreal offset) {
        if (_isSyncingGridScroll)
            return;
        _isSyncingChannelScroll = true;
        if (_epgChannelScrollController->hasClients())
            _epgChannelScrollController->jumpTo(offset);
        _isSyncingChannelScroll = false;
    });
}

void IptvPlayerScreenState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;

    // Open dialogs answer "no" so that whoever waits on them finishes.
    if (m_pinDialogCategory)
        answerPin(false);
    if (m_exitDialogOpen)
        answerExitConfirmation(false);

    // 1. Focus nodes belong to their views; the screen only lets go of them.
    _playerControlsFocusNode.clear();
    _detailPlayButtonFocusNode.clear();
    _seasonsFocusNode.clear();
    _vodPlayerFocusNode.clear();
    _recordingsTabFocusNode.clear();
    _episodeFocusNodes.clear();
    _searchFocusNode.clear();
    _epgProgramFocusNodes.clear();
    _epgChannelFocusNodes.clear();

    // 2. Listeners and timers.
    disconnect(&IptvRecordingScheduler::instance(), nullptr, this, nullptr);
    if (_sleepTimer)
        _sleepTimer->stop();
    delete _sleepTimer.data();
    if (_recordingTimer)
        _recordingTimer->stop();
    delete _recordingTimer.data();
    QObject::disconnect(_downloadProgressSubscription);
    disconnect(PipHelper::isInPipNotifier(), nullptr, this, nullptr);

    // 3. Controllers and the discovery subscription.
    _searchController->disconnect(this);
    QObject::disconnect(_discoverySubscription);

    // 4. Casting and the LAN proxy end with the screen; a recording in progress goes on.
    if (_castService)
        disposeCastService(std::exchange(_castService, nullptr));
    _castSession.reset();
    IptvLocalProxy::_instance().stop();

    // 5. The loading dialog.
    _loadingDialogContext.clear();

    // 6. The display may sleep again.
    releaseWakeLock();
    disconnect(m_notifier, nullptr, this, nullptr);
}

void IptvPlayerScreenState::_onPiPChanged()
{
    if (m_disposed)
        return;
    const bool inPip = PipHelper::isInPipNotifier()->value();
    if (inPip != _isInPip)
        setState([&] { _isInPip = inPip; });
}

void IptvPlayerScreenState::_onSchedulerChanged()
{
    if (!m_disposed)
        emit changed();
}

QString IptvPlayerScreenState::_tr(const QString &key) const
{
    return iptvLocaleProvider().tr(key);
}

void IptvPlayerScreenState::_loadSession()
{
    // The preferences store is process-wide and already open: nothing to read here.
}

void IptvPlayerScreenState::onNotifierState(const IptvState &state)
{
    if (m_disposed)
        return;
    if (!state.isParsing)
        _loadingDialogContext.clear();
    build();
    emit changed();
}

void IptvPlayerScreenState::setFocusNode(const QString &field, QQuickItem *item)
{
    if (field == QLatin1String("_playerControlsFocusNode"))
        _playerControlsFocusNode = item;
    else if (field == QLatin1String("_detailPlayButtonFocusNode"))
        _detailPlayButtonFocusNode = item;
    else if (field == QLatin1String("_seasonsFocusNode"))
        _seasonsFocusNode = item;
    else if (field == QLatin1String("_vodPlayerFocusNode"))
        _vodPlayerFocusNode = item;
    else if (field == QLatin1String("_recordingsTabFocusNode"))
        _recordingsTabFocusNode = item;
    else if (field == QLatin1String("_searchFocusNode"))
        _searchFocusNode = item;
    else if (field == QLatin1String("_playerKey"))
        _playerKey = item;
}

bool IptvPlayerScreenState::focusPlayerControls()
{
    if (!hasActiveChannel() || !_playerControlsFocusNode || !_playerControlsFocusNode->isVisible()
        || !_playerControlsFocusNode->isEnabled())
        return false;
    _playerControlsFocusNode->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

// ---- accessors

QObject *IptvPlayerScreenState::searchControllerObject() const { return _searchController; }
QObject *IptvPlayerScreenState::shownItemsModel() const { return m_shownModel; }
QObject *IptvPlayerScreenState::categoryModelObject() const { return m_categoryModel; }
QObject *IptvPlayerScreenState::notifierObject() const { return m_notifier; }
QObject *IptvPlayerScreenState::epgChannelScrollControllerObject() const { return _epgChannelScrollController; }
QObject *IptvPlayerScreenState::epgGridScrollControllerObject() const { return _epgGridScrollController; }

void IptvPlayerScreenState::setCurrentMode(const QString &mode)
{
    if (mode != _currentMode)
        setState([&] { _currentMode = mode; });
}

void IptvPlayerScreenState::setSearchVisible(bool visible)
{
    if (visible != _isSearchVisible)
        setState([&] { _isSearchVisible = visible; });
}

void IptvPlayerScreenState::setHasPlaybackError(bool v)
{
    if (v != _hasPlaybackError)
        setState([&] { _hasPlaybackError = v; });
}

void IptvPlayerScreenState::setMultiView(bool v)
{
    if (v != _isMultiView)
        setState([&] { _isMultiView = v; });
}

void IptvPlayerScreenState::setVodPlayerOpen(bool v)
{
    if (v != _isVodPlayerOpen)
        setState([&] { _isVodPlayerOpen = v; });
}

void IptvPlayerScreenState::setMobileVodLevel(int level)
{
    if (level != _mobileVodLevel)
        setState([&] { _mobileVodLevel = level; });
}

bool IptvPlayerScreenState::hasActiveChannel() const
{
    return m_notifier->state().activeChannel.has_value();
}

QString IptvPlayerScreenState::activeStreamUrl() const
{
    const auto &active = m_notifier->state().activeChannel;
    return active ? active->streamUrl : QString();
}

bool IptvPlayerScreenState::isLoadingDialogVisible() const
{
    // Follows the flag itself, so a parse that starts and ends in one turn leaves nothing open.
    return m_notifier->state().isParsing;
}

void IptvPlayerScreenState::setLoadingDialogContext(QQuickItem *dialog)
{
    _loadingDialogContext = dialog;
}
