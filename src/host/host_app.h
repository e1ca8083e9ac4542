#pragma once
class QQuickView;
class ApplicationMenu;

namespace HostApp {
// Creates the main window sized to the screen's available area, registers the platform
// services and the window channel; the app library is started by the caller.
QQuickView *createMainWindow(ApplicationMenu *menu);
int run(int argc, char *argv[]);
} // namespace HostApp
