#pragma once
// The platform services the app uses (preferences store, URL opener, wake lock,
// snack bars, navigator, file picker), made available to the QML views of one engine.
class QQmlEngine;

namespace PlatformServices {
// Call before the engine loads any view (the Controls style is chosen here).
void registerAll(QQmlEngine *engine);
}
