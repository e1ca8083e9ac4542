/*
 * Hands an address to the test opener or the desktop only after canLaunch has accepted it.
 */
#include "core/platform/url_launcher.h"

#include "core/net/http_client.h"

#include <QDesktopServices>
#include <QJSEngine>

UrlLauncher *UrlLauncher::instance()
{
    static UrlLauncher *launcher = new UrlLauncher();
    return launcher;
}

bool UrlLauncher::canLaunch(const QUrl &url) const { return HttpClient::isFetchableUrl(url); }

bool UrlLauncher::launch(const QUrl &url)
{
    if (!canLaunch(url))
        return false;
    return m_opener ? m_opener(url) : QDesktopServices::openUrl(url);
}

UrlLauncher *UrlLauncherQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    UrlLauncher *launcher = UrlLauncher::instance();
    // The static pointer outlives the engine; without this the QML engine would own the instance
    // and could delete it.
    QJSEngine::setObjectOwnership(launcher, QJSEngine::CppOwnership);
    return launcher;
}
