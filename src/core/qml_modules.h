#pragma once
// The app's QML modules (Viremo for the C++ types, Viremo.Core, Viremo.Player, …) lie in
// the resources under qrc:/qt/qml/<module path>/. An engine finds them once that folder
// is on its import path; a screen is pushed by the URL of its file.
#include <QUrl>

class QQmlEngine;

namespace QmlModules {
void addImportPath(QQmlEngine *engine);

QUrl rootView();         // Viremo.App
QUrl splashScreen();     // Viremo.Screens
QUrl startModeScreen();  // Viremo.Screens
QUrl localMediaScreen(); // Viremo.Screens
QUrl localPlayerScreen();    // Viremo.Local, pushed with path and name
QUrl localImageScreen();     // Viremo.Local, pushed with path and name
QUrl localAudioScreen();     // Viremo.Local, pushed with path and name
QUrl localSlideshowScreen(); // Viremo.Local, pushed with imagePaths and folderName
QUrl lobbyScreen();      // Viremo.Lobby
QUrl playerScreen();     // Viremo.Player
} // namespace QmlModules
