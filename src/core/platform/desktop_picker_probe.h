#pragma once
// Whether the desktop's own file chooser will answer a picker. On Linux Qt shows the desktop's
// chooser only through the desktop portal (its xdgdesktopportal platform theme, chosen by
// QT_QPA_PLATFORMTHEME or by Qt itself inside a Flatpak or Snap sandbox), and only a running
// portal answers it; anywhere else Qt draws its own dialog, which the app replaces with its
// own picker. Other systems always have their native chooser.
#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>

namespace DesktopPickerProbe {

// Whether Qt goes through the portal with this platform-theme setting (QT_QPA_PLATFORMTHEME,
// a colon-separated list of names) and sandbox.
bool themeUsesPortal(const QString &platformTheme, bool sandboxed);
// Whether a portal with a file chooser answers on `bus` (asked each time).
QCoro::Task<bool> portalAnswers(QDBusConnection bus);
// The answer for this process: asked once (the theme, then the portal on the session bus),
// then remembered.
QCoro::Task<bool> desktopChooserAnswers();

} // namespace DesktopPickerProbe
