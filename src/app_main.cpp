#include "app_main.h"

#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "apps/iptv_player/services/offline_media_folders.h"
#include "core/config_probe.h"
#include "core/log.h"
#include "core/navigation/app_key_bindings.h"
#include "core/navigation/focus_probe.h"
#include "core/platform/method_channel.h"
#include "core/platform/platform_services.h"
#include "core/platform/window_channel.h"
#include "core/preferences.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/iptv_local_proxy.h"
#include "core/qml_modules.h"
#include "core/utils/pip_helper.h"
#include "media/media_engine_init.h"
#include "providers/auth_provider.h"

#include <QPointer>
#include <QQuickView>
#include <exception>

namespace AppMain {

namespace {
void callWindowChannel()
{
    // Fired without waiting; a failure reported later by the host is not observed.
    try {
        const MethodChannel channel(QString::fromLatin1(WindowChannel::kName));
        channel.invokeMethod(QStringLiteral("setWindowTitle"), QString::fromLatin1(kWindowTitle));
        channel.invokeMethod(QStringLiteral("maximizeWindow"));
    } catch (const std::exception &e) {
        Log::console(QStringLiteral("[Window] Failed to set window title/maximize: ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

void startServices()
{
    // Read the preferences first: the services below keep their state there.
    (void)Preferences::instance();
    // A programme scheduled in an earlier run is recorded even if the player screen never opens.
    IptvRecordingScheduler::instance().init();
}

void showStartNotices()
{
    if (Preferences::instance().isInMemoryOnly())
        SnackBarService::instance()->show(
            QStringLiteral("No se pudieron leer las preferencias: los cambios de esta sesión no se guardarán."),
            SnackBarService::kRed, 8000);
}

void runRootView(QQuickView *view)
{
    PlatformServices::registerAll(view->engine());
    // The root watches the locale, which follows the user session: this restores the session.
    (void)authProvider();
    AppKeyBindings::install(view);
    FocusProbe::startIfAsked(view);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QmlModules::rootView());
    if (view->status() == QQuickView::Error) {
        for (const auto &e : view->errors())
            Log::console(QStringLiteral("[App] ") + e.toString());
    }
}

QCoro::Task<> main(QQuickView *view)
{
    QPointer<QQuickView> window(view);
    PipHelper::initialize();
    IptvLocalProxy::_instance().setServedFoldersProvider(&OfflineMediaFolders::current);
    MediaEngineInit::ensureInitialized();
    startServices();
    co_await ConfigProbe::run();
    callWindowChannel();
    if (window) {
        runRootView(window);
        showStartNotices();
    }
}

void start(QQuickView *view)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    main(view);
}

} // namespace AppMain
