/*
 * Builds the resource URLs by which screens are loaded: each screen function gives a module folder
 * and a file name to file(), which joins them under the same root that addImportPath gives the
 * engine.
 */
#include "core/qml_modules.h"

#include <QQmlEngine>

namespace QmlModules {

namespace {
// file("Viremo/Lobby", "IptvLobbyScreen.qml") gives qrc:/qt/qml/Viremo/Lobby/IptvLobbyScreen.qml.
// Nothing checks that the resource exists, so a misspelt name shows only when it is loaded.
QUrl file(const char *modulePath, const char *name)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/%1/%2").arg(QLatin1String(modulePath), QLatin1String(name)));
}
} // namespace

void addImportPath(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

QUrl rootView() { return file("Viremo/App", "QuorvaneGamesApp.qml"); }
QUrl splashScreen() { return file("Viremo/Screens", "SplashScreen.qml"); }
QUrl startModeScreen() { return file("Viremo/Screens", "IptvStartModeScreen.qml"); }
QUrl localMediaScreen() { return file("Viremo/Screens", "IptvLocalMediaScreen.qml"); }
QUrl localPlayerScreen() { return file("Viremo/Local", "IptvLocalPlayerScreen.qml"); }
QUrl localImageScreen() { return file("Viremo/Local", "IptvLocalImageScreen.qml"); }
QUrl localAudioScreen() { return file("Viremo/Local", "IptvLocalAudioScreen.qml"); }
QUrl localSlideshowScreen() { return file("Viremo/Local", "IptvLocalSlideshowScreen.qml"); }
QUrl lobbyScreen() { return file("Viremo/Lobby", "IptvLobbyScreen.qml"); }
QUrl playerScreen() { return file("Viremo/Player", "IptvPlayerScreen.qml"); }

} // namespace QmlModules
