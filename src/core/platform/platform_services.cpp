#include "core/platform/platform_services.h"

#include "core/navigation/navigator.h"
#include "core/platform/url_launcher.h"
#include "core/platform/system_ui_mode.h"
#include "core/qml_modules.h"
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
        // The desktop's sink for the full-screen pages' immersive and edge-to-edge requests.
        (void)SystemUiMode::instance();
    }
    if (engine) {
        QmlModules::addImportPath(engine);
        if (!engine->imageProvider(QStringLiteral("qr")))
            engine->addImageProvider(QStringLiteral("qr"), new QrImageProvider);
    }
}

} // namespace PlatformServices
