#pragma once
// Turns a route name into the screen it opens. "/", "/play", "/play/" and any path
// containing "iptv" (any case) open the start-mode screen; every other name the splash screen.
#include <QString>
#include <QUrl>

namespace RouteFactory {

enum class Target { StartMode, Splash };

Target targetFor(const QString &routeName);
// The QML file of the target screen.
QUrl screenFor(const QString &routeName);
QUrl screenUrl(Target target);

} // namespace RouteFactory
