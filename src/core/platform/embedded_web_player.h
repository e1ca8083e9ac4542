#pragma once
// Process set-up for the embedded web player (Qt WebEngine), which the video
// view loads from QML only for video-service addresses; the App library does
// not link the web engine.
namespace EmbeddedWebPlayer {
// Call before the application object exists: the web engine shares OpenGL
// contexts with Qt Quick, and its sandbox cannot run as root.
void prepareProcess();
}
