/*
 * Turns the presses on the start cards into navigation: local files and online lists push a route
 * on the shared navigator, while the video site goes to the system through UrlLauncher. The screen
 * addresses come from QmlModules and the site's from AppConfig.
 */
#include "apps/iptv_player/screens/iptv_start_mode_screen_state.h"

#include "core/app_config.h"
#include "core/log.h"
#include "core/navigation/navigator.h"
#include "core/platform/url_launcher.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"

#include <QPointer>
#include <QtQml>

IptvStartModeScreenState::IptvStartModeScreenState(QObject *parent) : QObject(parent) {}

QUrl IptvStartModeScreenState::localMediaScreen() { return QmlModules::localMediaScreen(); }
QUrl IptvStartModeScreenState::lobbyScreen() { return QmlModules::lobbyScreen(); }
QUrl IptvStartModeScreenState::youtubeAddress() { return QUrl(QStringLiteral("https://www.") + AppConfig::videoServiceDomain()); }

void IptvStartModeScreenState::_navigateToLocal() { Navigator::navigatorKey()->push(localMediaScreen()); }

void IptvStartModeScreenState::_navigateToOnline()
{
    // The lobby shows its back arrow and, once a list is chosen, opens the player over itself.
    Navigator::navigatorKey()->push(lobbyScreen(), {{QStringLiteral("fromMenu"), true}, {QStringLiteral("returnToPlayer"), false}});
}

// QCoro tasks start running at once, so navigateToYoutube() can drop the returned task.
QCoro::Task<> IptvStartModeScreenState::_navigateToYoutube()
{
    QPointer<IptvStartModeScreenState> self(this);
    const QUrl address = youtubeAddress();
    QString failure;
    if (!UrlLauncher::instance()->canLaunch(address))
        failure = QStringLiteral("Could not launch ") + address.toString();
    else if (!UrlLauncher::instance()->launch(address))
        failure = QStringLiteral("Could not launch ") + address.toString();
    // Either refusal leaves a text in failure. It is logged in any case, but the notice is shown
    // only if this object still exists.
    if (!failure.isEmpty()) {
        Log::console(QStringLiteral("[YouTube Launcher] Error: ") + failure);
        if (self)
            SnackBarService::instance()->show(kYoutubeFailure, SnackBarService::kRed, 4000);
    }
    // With no co_await in the body, this statement is what makes the function a coroutine.
    co_return;
}
