#include "core/navigation/route_factory.h"

namespace RouteFactory {

Target targetFor(const QString &routeName)
{
    const QString name = routeName.isEmpty() ? QStringLiteral("/") : routeName;
    // Judge the path alone: a query or fragment does not count.
    const QString path = QUrl(name).path().toLower();
    if (path.contains(QLatin1String("iptv")) || path == QLatin1String("/") || path == QLatin1String("/play")
        || path == QLatin1String("/play/"))
        return Target::StartMode;
    return Target::Splash;
}

QUrl screenUrl(Target target)
{
    return target == Target::StartMode ? QUrl(QStringLiteral("qrc:/qml/screens/IptvStartModeScreen.qml"))
                                       : QUrl(QStringLiteral("qrc:/qml/screens/SplashScreen.qml"));
}

QUrl screenFor(const QString &routeName) { return screenUrl(targetFor(routeName)); }

} // namespace RouteFactory
