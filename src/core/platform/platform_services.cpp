#include "core/platform/platform_services.h"

#include "core/navigation/navigator.h"
#include "core/platform/url_launcher.h"
#include "core/qml_registry.h"
#include "core/ui/qr_image_provider.h"
#include "core/ui/snack_bar_service.h"
#include "core/ui/wake_lock.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml>

namespace PlatformServices {

void registerAll(QQmlEngine *engine)
{
    static bool typesRegistered = false;
    if (!typesRegistered) {
        typesRegistered = true;
        // The app's own Controls style (large buttons, orange focus, filled fields); it
        // falls back to the Basic style for every control it does not restyle.
        QQuickStyle::setStyle(QStringLiteral("ViremoStyle"));
        qmlRegisterSingletonInstance("Viremo.Core", 1, 0, "Navigator", Navigator::navigatorKey());
        qmlRegisterSingletonInstance("Viremo.Core", 1, 0, "UrlLauncher", UrlLauncher::instance());
        qmlRegisterSingletonInstance("Viremo.Core", 1, 0, "SnackBar", SnackBarService::instance());
        qmlRegisterSingletonInstance("Viremo.Core", 1, 0, "WakeLock", WakeLock::instance());
        QmlRegistry::registerAll();
    }
    if (engine) {
        engine->addImportPath(QStringLiteral("qrc:/qml"));
        if (!engine->imageProvider(QStringLiteral("qr")))
            engine->addImageProvider(QStringLiteral("qr"), new QrImageProvider);
    }
}

} // namespace PlatformServices
