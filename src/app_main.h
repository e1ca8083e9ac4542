#pragma once
// The app library's entry: the start-up steps, then the root view in the window.
#include <QCoro/QCoroTask>

class QQuickView;

namespace AppMain {

inline const char *kWindowTitle = "IPTV Viremo";

// Runs the start-up once per process (not awaited by the host).
void start(QQuickView *view);
QCoro::Task<> main(QQuickView *view);
// Loads the root view into the window (the last start-up step).
void runRootView(QQuickView *view);

} // namespace AppMain
