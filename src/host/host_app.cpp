/*
 * Brings the process up in a fixed order and takes it down again. The graphics API is chosen
 * before any window exists, the single-instance check comes before the window is built, and the
 * app library starts once the window is shown. run() then stays in the event loop until the
 * application quits.
 */
#include "host/host_app.h"

#include "app_main.h"
#include "apps/iptv_player/views/embedded_web_player.h"
#include "core/platform/platform_services.h"
#include "core/platform/single_instance.h"
#include "host/application_menu.h"
#include "host/window_channel_handler.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>

namespace HostApp {

QQuickView *createMainWindow(ApplicationMenu *menu)
{
    auto *view = new QQuickView();
    view->setColor(QColor(0xFF060606));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setTitle(QStringLiteral("IPTV Viremo"));
    view->setMinimumSize(QSize(480, 360));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        view->setGeometry(screen->availableGeometry());
    else
        view->resize(1280, 720);
    PlatformServices::registerAll(view->engine());
    WindowChannelHandler::install(view, menu);
    return view;
}

void bringForward(QWindow *window)
{
    // Only the minimized bit is cleared, so a window that was maximized comes back maximized.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

int run(int argc, char *argv[])
{
    // libmpv renders through OpenGL inside Qt Quick.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    EmbeddedWebPlayer::prepareProcess();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("IPTV Viremo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Viremo"));
    QGuiApplication::setQuitOnLastWindowClosed(true); // closing the window quits the app

    // One running copy owns the preferences: a second launch hands over to it and ends.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // A launch that handed over ends here with exit code 0, before any window is created.
    if (!instance.claimOrHandOver())
        return 0;

    // Declared ahead of the window because the window channel's handler keeps a plain pointer to
    // it.
    ApplicationMenu menu;
    QQuickView *window = createMainWindow(&menu);
    // With the window as context object, the connection ends when the window is deleted.
    QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] { bringForward(window); });
    window->show();
    AppMain::start(window);
    const int rc = app.exec();
    // Deleted by hand because the view has no parent, and while `app` still exists, as a window
    // must not outlive its application.
    delete window;
    return rc;
}

} // namespace HostApp
