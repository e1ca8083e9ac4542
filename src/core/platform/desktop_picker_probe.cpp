#include "core/platform/desktop_picker_probe.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <optional>

namespace DesktopPickerProbe {

bool themeUsesPortal(const QString &platformTheme, bool sandboxed)
{
    // Qt tries the named themes in order and takes the first that loads; the portal's theme
    // answers to three names. Inside a sandbox Qt puts it first by itself.
    if (sandboxed)
        return true;
    const QString first = platformTheme.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    return first == QLatin1String("xdgdesktopportal") || first == QLatin1String("flatpak")
        || first == QLatin1String("snap");
}

QCoro::Task<bool> portalAnswers(QDBusConnection bus)
{
    if (!bus.isConnected())
        co_return false;
    // The chooser's interface version: any answer means a portal with a file chooser runs.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << QStringLiteral("org.freedesktop.portal.FileChooser") << QStringLiteral("version");
    QDBusPendingCall call = bus.asyncCall(ask, 3000);
    co_await call;
    co_return !call.isError();
}

QCoro::Task<bool> desktopChooserAnswers()
{
#if defined(Q_OS_LINUX)
    static std::optional<bool> known;
    if (known)
        co_return *known;
    const bool sandboxed = QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
    bool answers = false;
    if (themeUsesPortal(qEnvironmentVariable("QT_QPA_PLATFORMTHEME"), sandboxed))
        answers = co_await portalAnswers(QDBusConnection::sessionBus());
    if (!known) // a second question asked meanwhile may have answered first
        known = answers;
    co_return *known;
#else
    co_return true;
#endif
}

} // namespace DesktopPickerProbe
