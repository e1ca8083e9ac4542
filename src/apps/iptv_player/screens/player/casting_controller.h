#pragma once
// Home of the casting control: the cast service (made on first use), receiver discovery,
// the connected session, the status and stop dialogs and what the player's cast button shows.
#include "cast/core/cast_device.h"
#include "cast/core/cast_media.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class CastService;
class CastSession;
class PlayerScreenShell;

class CastingController : public QObject
{
    Q_OBJECT
    // The cast button: a cast counts as active once loaded, until stopped here.
    Q_PROPERTY(bool isCastActive READ isCastActive NOTIFY castChanged)
    Q_PROPERTY(QString castDeviceName READ castDeviceName NOTIFY castChanged)
    // The device dialog: rows {name, isAirPlay} in the order received.
    Q_PROPERTY(bool isDeviceDialogOpen READ isDeviceDialogOpen NOTIFY discoveryChanged)
    Q_PROPERTY(bool isDiscovering READ isDiscovering NOTIFY discoveryChanged)
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY discoveryChanged)
    // The status dialog's message; empty while none is shown.
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool isActiveDialogOpen READ isActiveDialogOpen NOTIFY activeDialogChanged)

public:
    using ServiceFactory = std::function<std::shared_ptr<CastService>()>;

    explicit CastingController(PlayerScreenShell &shell, QObject *parent = nullptr);
    ~CastingController() override;

    // Tests build the service over their own mDNS lookup.
    void setServiceFactoryForTesting(ServiceFactory factory) { m_serviceFactory = std::move(factory); }
    static std::shared_ptr<CastService> makeDefaultService();
    // The session for a receiver by its protocol.
    static std::shared_ptr<CastSession> makeSession(const CastDevice &device);

    // The cast button: the stop dialog while a cast is active, else discovery.
    Q_INVOKABLE void castButtonPressed();

    void _initCastService();
    Q_INVOKABLE void _showDiscoveryDialog();
    // "Cerrar": discovery stops and the dialog closes.
    Q_INVOKABLE void closeDiscoveryDialog();
    // A tap outside or Back: the dialog closes, discovery runs to its end.
    Q_INVOKABLE void dismissDiscoveryDialog();
    Q_INVOKABLE void connectToDeviceAt(int row);
    QCoro::Task<void> _connectToDevice(CastDevice device);

    void _showCastingStatusDialog(const QString &message);
    Q_INVOKABLE void _showCastingActiveDialog();
    Q_INVOKABLE void closeActiveDialog();
    // "Detener Transmisión".
    Q_INVOKABLE void stopFromActiveDialog();
    QCoro::Task<void> _disconnectCasting();

    // The media loaded for `address`: what goes to the receiver and whether the LAN proxy
    // is put in front. Plain-http HLS goes as is (the session's own media proxy reads it
    // and rewrites its playlists); other plain http to a Chromecast needs the LAN proxy.
    static bool needsLanProxy(const QString &address, CastProtocol protocol);
    static CastMediaType mediaTypeFor(const QString &address);

    // The screen goes: discovery stops and the cast service is disposed (not awaited).
    void dispose();

    bool isCastActive() const { return _isCasting && _castDeviceName.has_value(); }
    QString castDeviceName() const { return _castDeviceName.value_or(QString()); }
    bool isDeviceDialogOpen() const { return m_deviceDialogOpen; }
    bool isDiscovering() const { return _isDiscovering; }
    QVariantList deviceRows() const;
    QString statusText() const { return m_statusText; }
    bool isActiveDialogOpen() const { return m_activeDialogOpen; }
    const QList<CastDevice> &discoveredDevices() const { return _discoveredDevices; }
    std::shared_ptr<CastService> castService() const { return _castService; }
    // Whether the running cast started the LAN proxy (and so may stop it).
    bool ownsLanProxy() const { return m_ownsLanProxy; }

signals:
    void castChanged();
    void discoveryChanged();
    void statusChanged();
    void activeDialogChanged();

private:
    void closeStatus();
    void resetCast();
    void cancelDiscoverySubscription();
    // Another user restarts the LAN proxy: a cast riding on it ends first.
    void onLanProxyStarting();

    PlayerScreenShell &m_shell;
    ServiceFactory m_serviceFactory;
    std::shared_ptr<CastService> _castService;
    std::shared_ptr<CastSession> _castSession;
    bool _isDiscovering = false;
    QList<CastDevice> _discoveredDevices;
    QList<QMetaObject::Connection> _discoverySubscription;
    // Held while subscribed, so that its end still arrives.
    std::shared_ptr<class DeviceListStream> m_discoveryStream;
    bool _isCasting = false;
    std::optional<QString> _castDeviceName;

    bool m_deviceDialogOpen = false;
    QString m_statusText;
    bool m_activeDialogOpen = false;
    bool m_ownsLanProxy = false;
    bool m_startingLanProxy = false;
};
