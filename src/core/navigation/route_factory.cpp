/*
 * Picks the start screen from the path of a route name and maps that choice to a QML file.
 */
#include "core/navigation/route_factory.h"

#include "core/qml_modules.h"

namespace RouteFactory {

Target targetFor(const QString &routeName)
{
    const QString name = routeName.isEmpty() ? QStringLiteral("/") : routeName;
    // Judge the path alone: a query or fragment does not count.
    const QString path = QUrl(name).path().toLower();
    // "/Play?x=1" is reduced to "/play" and opens start mode, while "/home?src=iptv" goes to the
    // splash screen because its query is dropped.
    if (path.contains(QLatin1String("iptv")) || path == QLatin1String("/") || path == QLatin1String("/play")
        || path == QLatin1String("/play/"))
        return Target::StartMode;
    return Target::Splash;
}

QUrl screenUrl(Target target)
{
    return target == Target::StartMode ? QmlModules::startModeScreen() : QmlModules::splashScreen();
}

QUrl screenFor(const QString &routeName) { return screenUrl(targetFor(routeName)); }

} // namespace RouteFactory
