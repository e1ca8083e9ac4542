#pragma once
// The app library's entry: the start-up steps, then the root view in the window.
#include <QCoro/QCoroTask>

class QQuickView;

namespace AppMain {

inline const char *kWindowTitle = "IPTV Viremo";

// The services that run whatever screen is shown (the recording scheduler), started once
// the preferences are read and before the first screen. Only the first call does anything.
void startServices();
// Notices the user must see once the first screen is up (preferences that could not be read).
void showStartNotices();
// Runs the start-up once per process (not awaited by the host).
void start(QQuickView *view);
QCoro::Task<> main(QQuickView *view);
// Loads the root view into the window (the last start-up step).
void runRootView(QQuickView *view);

} // namespace AppMain
