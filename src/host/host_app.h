#pragma once
class QQuickView;
class QWindow;
class ApplicationMenu;

namespace HostApp {
// Creates the main window sized to the screen's available area, registers the platform
// services and the window channel; the app library is started by the caller.
QQuickView *createMainWindow(ApplicationMenu *menu);
// A later launch asked for the window: show it on top, restored from the task bar.
void bringForward(QWindow *window);
int run(int argc, char *argv[]);
} // namespace HostApp
