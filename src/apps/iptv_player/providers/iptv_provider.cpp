#include "apps/iptv_player/providers/iptv_provider.h"

#include "apps/iptv_player/providers/iptv_notifier.h"
#include "core/qml_registry.h"

#include <QQmlEngine>

IptvNotifier &iptvProvider()
{
    static IptvNotifier *notifier = new IptvNotifier();
    return *notifier;
}

namespace {
const bool registered = QmlRegistry::add([] {
    qmlRegisterSingletonType<IptvNotifier>("Viremo", 1, 0, "IptvProvider", [](QQmlEngine *, QJSEngine *) -> QObject * {
        IptvNotifier *n = &iptvProvider();
        QQmlEngine::setObjectOwnership(n, QQmlEngine::CppOwnership);
        return n;
    });
});
} // namespace
