/*
 * Holds the screen awake through D-Bus calls made from coroutines. The cookie from Inhibit is the
 * proof that the lock is held, and UnInhibit needs it back. Both coroutines share the cookie and
 * the wanted state, and either can run while the other waits for a reply, so the state is written
 * before each wait and looked at again after it.
 */
#include "core/utils/pwa_helper.h"

#include <QCoro/QCoroDBusPendingReply>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <optional>

namespace {
QString service = QStringLiteral("org.freedesktop.ScreenSaver");
QString objectPath = QStringLiteral("/org/freedesktop/ScreenSaver");
QString interfaceName = QStringLiteral("org.freedesktop.ScreenSaver");
std::optional<uint> cookie;
bool wantHeld = false; // what the last call asked for; a late Inhibit reply obeys it
// Plain asynchronous calls: a QDBusInterface would introspect the service synchronously first.
QDBusPendingCall callAsync(const QDBusConnection &bus, const QString &method, const QVariantList &args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(service, objectPath, interfaceName, method);
    msg.setArguments(args);
    return bus.asyncCall(msg);
}
} // namespace

void PwaHelper::setServiceForTesting(const QString &s, const QString &p, const QString &i)
{
    service = s;
    objectPath = p;
    interfaceName = i;
    // A cookie is only meaningful to the service that issued it, so it is dropped without a call.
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
    QDBusPendingReply<uint> reply =
        callAsync(bus, QStringLiteral("Inhibit"), {QStringLiteral("IPTV Viremo"), QStringLiteral("Playing video")});
    // Other requests and releases can run during this wait, so the check of `cookie` above no
    // longer counts afterwards.
    co_await reply;
    if (reply.isError())
        co_return QStringLiteral("error: ") + reply.error().message();
    if (cookie || !wantHeld) {
        // Another request won meanwhile (keep one cookie), or a release came after this request.
        callAsync(bus, QStringLiteral("UnInhibit"), {reply.value()});
        co_return QStringLiteral("success");
    }
    cookie = reply.value();
    co_return QStringLiteral("success");
}

QCoro::Task<QString> PwaHelper::releaseWakeLock()
{
    // Set even when no cookie is held, so that an Inhibit still on its way gives its cookie back
    // on arrival.
    wantHeld = false;
    if (!cookie)
        co_return QStringLiteral("success");
    const uint held = *cookie;
    // Cleared before the wait, so a second release meanwhile does not send the same cookie again.
    cookie.reset();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return QStringLiteral("error: no session bus");
    QDBusPendingReply<> reply = callAsync(bus, QStringLiteral("UnInhibit"), {held});
    co_await reply;
    if (reply.isError())
        co_return QStringLiteral("error: ") + reply.error().message();
    co_return QStringLiteral("success");
}
