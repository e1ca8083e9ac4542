// The casting control: discovery behind the device dialog, connecting and loading the
// playing stream, the status and stop dialogs, and the LAN proxy a cast may put in front.
#include "apps/iptv_player/screens/player/casting_controller.h"

#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "cast/core/cast_exception.h"
#include "cast/core/cast_service.h"
#include "cast/core/cast_session.h"
#include "cast/core/discovery_manager.h"
#include "cast/protocols/airplay/airplay_discovery_provider.h"
#include "cast/protocols/airplay/airplay_session.h"
#include "cast/protocols/chromecast/chromecast_discovery_provider.h"
#include "cast/protocols/chromecast/chromecast_session.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/detached_task.h"
#include "core/utils/iptv_local_proxy.h"

#include <QPointer>
#include <QVariantMap>

namespace {
// Nobody awaits this task when the controller is disposed, so an exception from the service has no
// one to reach and ends here.
QCoro::Task<void> disposeCastService(std::shared_ptr<CastService> service)
{
    // The service must outlive its own dispose task: the shared pointer lives in this frame.
    try {
        co_await service->dispose();
    } catch (...) {
    }
}

// The address of a file the LAN proxy already serves (a playing download): cast as is.
bool isLanProxyFileAddress(const QString &address)
{
    const IptvLocalProxy &proxy = IptvLocalProxy::_instance();
    if (!proxy.isRunning() || !proxy.host())
        return false;
    const QString prefix = QStringLiteral("http://") + *proxy.host() + QLatin1Char(':') + QString::number(*proxy.port())
                           + QStringLiteral("/file?");
    return address.startsWith(prefix);
}

QString errorText(const std::exception &error)
{
    if (const auto *engine = dynamic_cast<const EngineError *>(&error))
        return engine->toString();
    return QString::fromUtf8(error.what());
}
} // namespace

CastingController::CastingController(PlayerScreenShell &shell, QObject *parent) : QObject(parent), m_shell(shell)
{
    // With this object as the receiver, the connection ends when the controller is destroyed,
    // although the proxy is a longer-lived singleton.
    connect(&IptvLocalProxy::_instance(), &IptvLocalProxy::aboutToStart, this, &CastingController::onLanProxyStarting);
}

CastingController::~CastingController() = default;

std::shared_ptr<CastService> CastingController::makeDefaultService()
{
    auto manager = std::make_shared<DiscoveryManager>(QList<DiscoveryManager::ProviderPtr>{
        std::make_shared<ChromecastDiscoveryProvider>(), std::make_shared<AirPlayDiscoveryProvider>()});
    // The service gets makeSession as its way to turn a chosen device into a session, so a new
    // protocol needs both a provider above and a case there.
    return std::make_shared<CastService>(manager, &CastingController::makeSession);
}

std::shared_ptr<CastSession> CastingController::makeSession(const CastDevice &device)
{
    switch (device.protocol()) {
    case CastProtocol::chromecast:
        return std::make_shared<ChromecastSession>(device);
    case CastProtocol::airplay:
        return std::make_shared<AirPlaySession>(device);
    }
    // The switch has no default on purpose of coverage: a compiler can then warn about an
    // enumerator without a case, and a value outside the enum still ends in an error.
    throw StateError(QStringLiteral("Protocol not supported"));
}

void CastingController::castButtonPressed()
{
    if (isCastActive())
        _showCastingActiveDialog();
    else
        _showDiscoveryDialog();
}

void CastingController::_initCastService()
{
    // The service is built once and reused by later dialogs. Only _disconnectCasting and dispose()
    // empty the pointer, after which the next dialog builds a new one.
    if (!_castService)
        _castService = m_serviceFactory ? m_serviceFactory() : makeDefaultService();
}

void CastingController::cancelDiscoverySubscription()
{
    for (const auto &c : std::as_const(_discoverySubscription))
        QObject::disconnect(c);
    _discoverySubscription.clear();
    m_discoveryStream.reset();
}

void CastingController::_showDiscoveryDialog()
{
    if (m_shell.isDisposed())
        return;
    _initCastService();
    _isDiscovering = true;
    _discoveredDevices.clear();
    // The previous search is unsubscribed before the new one starts, so its late reports cannot
    // fill the list that was just cleared.
    cancelDiscoverySubscription();
    const DeviceListStreamPtr stream = _castService->startDiscovery();
    m_discoveryStream = stream;
    _discoverySubscription << connect(stream.get(), &DeviceListStream::devicesChanged, this, [this](const CastDeviceList &devices) {
        if (m_shell.isDisposed())
            return;
        // Each report replaces the whole list, so a row number is only meaningful against the
        // latest one.
        _discoveredDevices = devices;
        emit discoveryChanged();
    });
    _discoverySubscription << connect(stream.get(), &DeviceListStream::finished, this, [this] {
        if (m_shell.isDisposed())
            return;
        _isDiscovering = false;
        emit discoveryChanged();
    });
    m_deviceDialogOpen = true;
    emit discoveryChanged();
}

void CastingController::closeDiscoveryDialog()
{
    cancelDiscoverySubscription();
    if (_castService)
        _castService->stopDiscovery();
    dismissDiscoveryDialog();
}

void CastingController::dismissDiscoveryDialog()
{
    // _connectToDevice calls this whether or not the dialog is open; the guard keeps a second
    // close from emitting again.
    if (!m_deviceDialogOpen)
        return;
    m_deviceDialogOpen = false;
    emit discoveryChanged();
}

QVariantList CastingController::deviceRows() const
{
    QVariantList rows;
    for (const CastDevice &d : _discoveredDevices)
        rows.append(QVariantMap{{QStringLiteral("name"), d.name()},
                                {QStringLiteral("isAirPlay"), d.protocol() == CastProtocol::airplay}});
    return rows;
}

void CastingController::connectToDeviceAt(int row)
{
    // The row comes from the view and may be older than the latest device report, so it is checked
    // against the current list.
    if (row < 0 || row >= _discoveredDevices.size())
        return;
    runDetached(_connectToDevice(_discoveredDevices.at(row)));
}

bool CastingController::needsLanProxy(const QString &address, CastProtocol protocol)
{
    return protocol == CastProtocol::chromecast && address.startsWith(QLatin1String("http://"))
           && !address.contains(QLatin1String(".m3u8")) && !isLanProxyFileAddress(address);
}

CastMediaType CastingController::mediaTypeFor(const QString &address)
{
    // The whole address is searched, query string included, and whatever lacks ".m3u8" is
    // announced as mp4, even a ".ts" stream. _connectToDevice calls this after the proxy may have
    // replaced the address.
    return address.contains(QLatin1String(".m3u8")) ? CastMediaType::hls : CastMediaType::mp4;
}

// Runs connect, optional proxy start and media load in that order. Success returns from inside the
// try; an exception at any stage only records its text, and the shared cleanup after the try
// returns the controller to idle. The device is taken by value because discovery may replace the
// list while this task is suspended.
QCoro::Task<void> CastingController::_connectToDevice(CastDevice device)
{
    // The controller can be destroyed during an await, so this pointer is tested after each one
    // before a member is touched.
    QPointer<CastingController> self(this);
    dismissDiscoveryDialog();
    _showCastingStatusDialog(QStringLiteral("Conectando a ") + device.name() + QStringLiteral("..."));
    // Kept alive in this frame: the service must outlive its own tasks.
    const std::shared_ptr<CastService> service = _castService;
    std::optional<QString> failure;
    try {
        if (!service)
            throw StateError(QStringLiteral("Cast service not initialised"));
        auto session = co_await service->connect(device);
        if (!self)
            co_return;
        _castSession = session;
        // From here isCastActive() is true although no media is loaded yet; if a later step
        // throws, the cleanup below takes it back.
        _isCasting = true;
        _castDeviceName = device.name();
        emit castChanged();
        closeStatus();

        QString address = m_shell.currentPlayableUrl();
        if (needsLanProxy(address, device.protocol())) {
            _showCastingStatusDialog(QStringLiteral("Iniciando Proxy Local LAN para canal HTTP..."));
            // Marks the start as this controller's own, so that onLanProxyStarting does not take
            // it for another user's and end a cast.
            m_startingLanProxy = true;
            const bool started = IptvLocalProxy::_instance().start(address);
            m_startingLanProxy = false;
            if (!started)
                throw StateError(QStringLiteral("LAN proxy could not start"));
            // Set only after a successful start, so a failed one leaves nothing for the cleanup to
            // stop.
            m_ownsLanProxy = true;
            address = IptvLocalProxy::_instance().proxyUrl();
            closeStatus();
        }
        _showCastingStatusDialog(QStringLiteral("Transmitiendo vídeo a la televisión..."));
        CastMedia media;
        media.url = address;
        media.mediaType = mediaTypeFor(address);
        const auto &active = m_shell.notifier()->state().activeChannel;
        media.title = active ? active->name : QStringLiteral("IPTV Viremo");
        // The local session pointer keeps the session alive during the load even if a stop clears
        // _castSession meanwhile.
        co_await session->loadMedia(media);
        if (!self)
            co_return;
        closeStatus();
        if (!m_shell.isDisposed())
            SnackBarService::instance()->show(QStringLiteral("Transmitiendo con éxito a ") + device.name(), SnackBarService::kGreen);
        co_return;
    } catch (const std::exception &error) {
        // errorText is a free function, so nothing of the controller is used here before the check
        // that it still exists.
        failure = errorText(error);
    }
    if (!self)
        co_return;
    // The proxy is stopped only when this cast started it.
    if (std::exchange(m_ownsLanProxy, false))
        IptvLocalProxy::_instance().stop();
    // Unlike _disconnectCasting, a failure keeps _castService, and another device can be tried
    // with the same service.
    _castSession.reset();
    _isCasting = false;
    _castDeviceName.reset();
    emit castChanged();
    closeStatus();
    if (!m_shell.isDisposed())
        SnackBarService::instance()->show(QStringLiteral("Fallo en la transmisión: ") + *failure, SnackBarService::kRed);
}

void CastingController::_showCastingStatusDialog(const QString &message)
{
    if (m_shell.isDisposed())
        return;
    m_statusText = message;
    emit statusChanged();
}

void CastingController::closeStatus()
{
    // An empty text stands for a closed dialog, so closing twice emits only once.
    if (m_statusText.isEmpty())
        return;
    m_statusText.clear();
    emit statusChanged();
}

void CastingController::_showCastingActiveDialog()
{
    if (m_shell.isDisposed() || !isCastActive())
        return;
    m_activeDialogOpen = true;
    emit activeDialogChanged();
}

void CastingController::closeActiveDialog()
{
    if (!m_activeDialogOpen)
        return;
    m_activeDialogOpen = false;
    emit activeDialogChanged();
}

void CastingController::stopFromActiveDialog()
{
    closeActiveDialog();
    runDetached(_disconnectCasting());
}

QCoro::Task<void> CastingController::_disconnectCasting()
{
    QPointer<CastingController> self(this);
    _showCastingStatusDialog(QStringLiteral("Desconectando de la televisión..."));
    // Local copies keep both objects alive across the awaits, because dispose() can drop the
    // members while this task is suspended.
    const std::shared_ptr<CastSession> session = _castSession;
    const std::shared_ptr<CastService> service = _castService;
    try {
        if (session)
            co_await session->disconnect();
        if (service)
            co_await service->dispose();
    } catch (...) {
        // A failing disconnect skips the disposal; the screen ends idle all the same.
    }
    if (!self)
        co_return;
    // Reading and clearing the flag in one step means a later cleanup cannot stop a proxy that
    // someone else has started since.
    if (std::exchange(m_ownsLanProxy, false))
        IptvLocalProxy::_instance().stop();
    cancelDiscoverySubscription();
    // This service has been through its disposal, so it is dropped and the next dialog gets a
    // fresh one from _initCastService.
    _castService.reset();
    _castSession.reset();
    _isCasting = false;
    _castDeviceName.reset();
    emit castChanged();
    // The cast state above is reset even when the screen is gone; only the messages to the user
    // are skipped.
    if (m_shell.isDisposed())
        co_return;
    closeStatus();
    SnackBarService::instance()->show(QStringLiteral("Transmisión detenida"), SnackBarService::kOrangeRed, 4000);
}

void CastingController::onLanProxyStarting()
{
    // Ignores the start made by _connectToDevice itself, and any start while no cast depends on
    // the proxy.
    if (m_startingLanProxy || !m_ownsLanProxy)
        return;
    // The new server belongs to someone else now: ending the cast must not stop it.
    m_ownsLanProxy = false;
    if (_isCasting)
        runDetached(_disconnectCasting());
}

void CastingController::dispose()
{
    cancelDiscoverySubscription();
    // The exchange empties the member at once and hands the pointer to the task, whose frame then
    // holds the service until its disposal ends.
    if (_castService)
        disposeCastService(std::exchange(_castService, nullptr));
    _castSession.reset();
    m_deviceDialogOpen = false;
    m_activeDialogOpen = false;
    m_statusText.clear();
}
