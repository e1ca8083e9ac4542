#include "core/utils/pwa_helper.h"

#include <QCoro/QCoroDBusPendingReply>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingReply>
#include <optional>

namespace {
QString service = QStringLiteral("org.freedesktop.ScreenSaver");
QString objectPath = QStringLiteral("/org/freedesktop/ScreenSaver");
QString interfaceName = QStringLiteral("org.freedesktop.ScreenSaver");
std::optional<uint> cookie;
bool wantHeld = false; // what the last call asked for; a late Inhibit reply obeys it
} // namespace

void PwaHelper::setServiceForTesting(const QString &s, const QString &p, const QString &i)
{
    service = s;
    objectPath = p;
    interfaceName = i;
    cookie.reset();
}

bool PwaHelper::isWakeLockHeld() { return cookie.has_value(); }

QCoro::Task<QString> PwaHelper::requestWakeLock()
{
    wantHeld = true;
    if (cookie)
        co_return QStringLiteral("success");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return QStringLiteral("error: no session bus");
    QDBusInterface iface(service, objectPath, interfaceName, bus);
    QDBusPendingReply<uint> reply =
        iface.asyncCall(QStringLiteral("Inhibit"), QStringLiteral("IPTV Viremo"), QStringLiteral("Playing video"));
    co_await reply;
    if (reply.isError())
        co_return QStringLiteral("error: ") + reply.error().message();
    if (cookie || !wantHeld) {
        // Another request won meanwhile (keep one cookie), or a release came after this request.
        QDBusInterface(service, objectPath, interfaceName, bus).asyncCall(QStringLiteral("UnInhibit"), reply.value());
        co_return QStringLiteral("success");
    }
    cookie = reply.value();
    co_return QStringLiteral("success");
}

QCoro::Task<QString> PwaHelper::releaseWakeLock()
{
    wantHeld = false;
    if (!cookie)
        co_return QStringLiteral("success");
    const uint held = *cookie;
    cookie.reset();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return QStringLiteral("error: no session bus");
    QDBusInterface iface(service, objectPath, interfaceName, bus);
    QDBusPendingReply<> reply = iface.asyncCall(QStringLiteral("UnInhibit"), held);
    co_await reply;
    if (reply.isError())
        co_return QStringLiteral("error: ") + reply.error().message();
    co_return QStringLiteral("success");
}
