// Construction, initState, dispose, the listeners and what the controllers ask of the screen.
#include "apps/iptv_player/screens/iptv_player_screen_state.h"

#include "apps/iptv_player/providers/iptv_locale_notifier.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "apps/iptv_player/screens/player/vod/stored_items_model.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "cast/core/cast_service.h"
#include "core/ui/scroll_controller.h"
#include "core/ui/text_editing_controller.h"
#include "core/utils/detached_task.h"
#include "core/utils/iptv_local_proxy.h"
#include "core/utils/pip_helper.h"
#include "core/utils/pwa_helper.h"

#include <QTimer>
#include <QtQml>

namespace {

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
    // Construction: one controller per feature; the views arrive as they are created.
    m_liveList = new LiveChannelListController(*this, this);
    m_playerArea = new PlayerAreaController(*this, this);
    m_parentalGate = new ParentalGateController(*this, this);
    m_playerTools = new PlayerToolsController(*this, this);
    m_guide = new GuideController(*this, this);
    m_videoclub = new VideoclubController(*this, this);
    m_recordings = new RecordingsController(*this, this);
    m_multiView = new MultiViewController(*this, this);
    m_casting = new CastingController(*this, this);
    m_railDialogs = new RailDialogsController(*this, this);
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
    m_liveList->assignMode(kModeLive);
    m_liveList->assignSelectedCategory(std::nullopt);

    m_guide->_linkScrollControllers();

    // Locked categories are read before anything else can start a channel.
    runDetached(m_parentalGate->_loadParentalSettings());

    PipHelper::initialize();
    connect(PipHelper::isInPipNotifier(), &ObservableBool::valueChanged, this, &IptvPlayerScreenState::_onPiPChanged);
    _onPiPChanged();

    // Orientation preferences do not apply to a desktop window.
    connect(&IptvRecordingScheduler::instance(), &IptvRecordingScheduler::changed, this,
            &IptvPlayerScreenState::_onSchedulerChanged);
    requestWakeLock();

    // Resume points and offline downloads; the download list follows the manager's progress.
    m_videoclub->_loadVodProgress();
    m_recordings->subscribeToDownloads();
    runDetached(m_recordings->_loadDownloadedChannels());

    rebuild();
}

void IptvPlayerScreenState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;

    // Open dialogs answer "no" so that whoever waits on them finishes.
    m_parentalGate->pinCancel();
    m_railDialogs->dispose();
    if (m_exitDialogOpen)
        answerExitConfirmation(false);

    // 1. The views own their focusable items; the screen only forgets what they reported.
    m_focusable.clear();

    // 2. Listeners and timers.
    disconnect(&IptvRecordingScheduler::instance(), nullptr, this, nullptr);
    m_playerTools->dispose();
    m_guide->dispose();
    m_recordings->dispose();
    disconnect(PipHelper::isInPipNotifier(), nullptr, this, nullptr);

    // 3. The search field's listener; 4. casting and the LAN proxy end with the screen (the
    // discovery subscription too); a recording in progress goes on.
    m_liveList->dispose();
    m_casting->dispose();
    IptvLocalProxy::_instance().stop();

    // 5. The loading dialog.
    m_loadingDialogShown = false;

    // 6. The display may sleep again.
    releaseWakeLock();
    disconnect(m_notifier, nullptr, this, nullptr);
}

void IptvPlayerScreenState::rebuild()
{
    if (m_disposed)
        return;
    build();
    publish();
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
    // The guide's scheduled marks and the now/next cards follow the scheduler.
    if (!m_disposed)
        emit m_playerArea->liveGuideChanged();
}

QString IptvPlayerScreenState::_tr(const QString &key) const
{
    // Called from the views' bindings: the language's engine follows this screen's.
    iptvLocaleProvider().translateFor(qmlEngine(this));
    return iptvLocaleProvider().tr(key);
}

void IptvPlayerScreenState::onNotifierState(const IptvState &state)
{
    if (m_disposed)
        return;
    if (!state.isParsing)
        m_loadingDialogShown = false;
    rebuild();
    // The guide or the active channel may have changed.
    emit m_playerArea->liveGuideChanged();
}

// ---- focus intents

void IptvPlayerScreenState::reportFocusable(int target, bool canTakeFocus)
{
    if (canTakeFocus)
        m_focusable.insert(target);
    else
        m_focusable.remove(target);
}

bool IptvPlayerScreenState::canTakeFocus(PlayerFocus::Target target) const
{
    return m_focusable.contains(int(target));
}

void IptvPlayerScreenState::requestFocus(PlayerFocus::Target target, int index, int column)
{
    if (!m_disposed)
        emit focusRequested(int(target), index, column);
}

void IptvPlayerScreenState::requestFocusAfterFrame(PlayerFocus::Target target, int index, int column)
{
    QPointer<IptvPlayerScreenState> self(this);
    QTimer::singleShot(0, this, [self, target, index, column] {
        if (self)
            self->requestFocus(target, index, column);
    });
}

// ---- what the controllers ask of the screen

std::shared_ptr<const PlayerScreenChannelIndex> IptvPlayerScreenState::channelIndex() const
{
    return m_liveList->channelIndex();
}

void IptvPlayerScreenState::leaveMultiView()
{
    if (m_multiView->isMultiView())
        setState([&] { m_multiView->assignMultiView(false); });
}

QCoro::Task<bool> IptvPlayerScreenState::checkParentalPin(QString category)
{
    return m_parentalGate->_checkParentalPin(std::move(category));
}

QCoro::Task<bool> IptvPlayerScreenState::checkPinForParentalSettings()
{
    return m_parentalGate->askPinForSettings();
}

QStringList IptvPlayerScreenState::lockedCategories() const
{
    return m_parentalGate->lockedCategories();
}

void IptvPlayerScreenState::setCategoryLocked(const QString &category, bool locked)
{
    m_parentalGate->setCategoryLocked(category, locked);
}

void IptvPlayerScreenState::reloadParentalSettings()
{
    runDetached(m_parentalGate->_loadParentalSettings());
}

void IptvPlayerScreenState::startChannel(const IptvChannelModel &channel, const ChannelStart &how)
{
    if (m_disposed)
        return;
    if (how.freshTracks)
        m_playerArea->forgetTracks();
    if (how.startSeconds)
        m_playerArea->assignStartPosition(*how.startSeconds);
    if (how.openVodPlayer)
        m_videoclub->assignVodPlayerOpen(true);
    m_playerArea->assignPlaybackError(false);
    // The notifier publishes the entry with the recents at once; that state rebuilds the screen.
    m_notifier->selectChannel(channel);
}

void IptvPlayerScreenState::forgetPlayerTracks()
{
    m_playerArea->forgetTracks();
}

void IptvPlayerScreenState::categoryChosen(bool byTap)
{
    setState([&] {
        if (byTap)
            _mobileVodLevel = 1;
    });
    if (byTap)
        emit closeDrawerRequested();
}

std::optional<double> IptvPlayerScreenState::aspectRatio() const { return m_playerArea->aspectRatio(); }
void IptvPlayerScreenState::chooseAspectRatio(std::optional<double> ratio) { m_playerArea->setAspectRatio(ratio); }
QStringList IptvPlayerScreenState::audioTracks() const { return m_playerArea->audioTracks(); }
QStringList IptvPlayerScreenState::subtitleTracks() const { return m_playerArea->subtitleTracks(); }

void IptvPlayerScreenState::chooseTrack(bool audio, const QString &label)
{
    setState([&] { m_playerArea->assignSelectedTrack(audio, label); });
}

void IptvPlayerScreenState::setStartPosition(int seconds)
{
    m_playerArea->assignStartPosition(seconds);
}

QList<IptvChannelModel> IptvPlayerScreenState::downloadedChannels() const
{
    return m_recordings->downloadedChannels();
}

// ---- accessors

QObject *IptvPlayerScreenState::notifierObject() const { return m_notifier; }

void IptvPlayerScreenState::setMobileVodLevel(int level)
{
    if (level != _mobileVodLevel)
        setState([&] { _mobileVodLevel = level; });
}

bool IptvPlayerScreenState::isLoadingDialogVisible() const
{
    // Follows the flag itself, so a parse that starts and ends in one turn leaves nothing open.
    return m_notifier->state().isParsing;
}

void IptvPlayerScreenState::setLoadingDialogShown(bool shown)
{
    m_loadingDialogShown = shown;
}
