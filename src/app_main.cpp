#include "app_main.h"

#include "core/config_probe.h"
#include "core/log.h"
#include "core/media_engine_init.h"
#include "core/navigation/app_key_bindings.h"
#include "core/platform/method_channel.h"
#include "core/platform/platform_services.h"
#include "core/qml_modules.h"
#include "core/utils/pip_helper.h"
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
        const MethodChannel channel(QString::fromLatin1(kWindowChannel));
        channel.invokeMethod(QStringLiteral("setWindowTitle"), QString::fromLatin1(kWindowTitle));
        channel.invokeMethod(QStringLiteral("maximizeWindow"));
    } catch (const std::exception &e) {
        Log::console(QStringLiteral("[Window] Failed to set window title/maximize: ") + QString::fromUtf8(e.what()));
    }
}
} // namespace

void runRootView(QQuickView *view)
{
    PlatformServices::registerAll(view->engine());
    // The root watches the locale, which follows the user session: this restores the session.
    (void)authProvider();
    AppKeyBindings::install(view);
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
    MediaEngineInit::ensureInitialized();
    co_await ConfigProbe::run();
    callWindowChannel();
    if (window)
        runRootView(window);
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
