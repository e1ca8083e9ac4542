/*
 * Carries out window commands that arrive as a method name with one argument. install() ties a
 * handler to the channel registry, and handle() picks the action by name; the geometry and state
 * saved on entering full screen are kept in the handler until the next toggle.
 */
#include "host/window_channel_handler.h"

#include "host/application_menu.h"

#include <QGuiApplication>
#include <QScreen>

WindowChannelHandler::WindowChannelHandler(QWindow *window, ApplicationMenu *menu) : m_window(window), m_menu(menu) {}

MethodCallResult WindowChannelHandler::handle(const QString &method, const QVariant &arguments)
{
    if (method == QLatin1String("setWindowTitle")) {
        if (arguments.typeId() != QMetaType::QString)
            return MethodCallResult::error(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Title must be a string"));
        const QString title = arguments.toString();
        if (m_window)
            m_window->setTitle(title);
        if (m_menu)
            m_menu->renameApplicationMenu(title);
        return MethodCallResult::success();
    }
    if (method == QLatin1String("maximizeWindow")) {
        // A window without a screen of its own falls back to the primary screen.
        QScreen *screen = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (screen && m_window) {
            // The frame (decorations included) fills the screen's available area.
            const QRect area = screen->availableGeometry();
            const QMargins frame = m_window->frameMargins();
            if (m_window->windowStates() & Qt::WindowFullScreen)
                m_window->showNormal();
            // With an available area of 1920x1040 and a 30 pixel title bar as the only margin, the
            // content becomes 1920x1010 and starts 30 pixels lower.
            m_window->setGeometry(area.marginsRemoved(frame));
            m_window->requestUpdate();
        }
        return MethodCallResult::success();
    }
    if (method == QLatin1String("toggleFullScreen")) {
        if (m_window) {
            if (m_window->windowStates() & Qt::WindowFullScreen) {
                m_window->setWindowStates(m_stateBeforeFullScreen);
                // A window that was maximized gets its size from that state, so the saved geometry
                // is applied only to others.
                if (!(m_stateBeforeFullScreen & Qt::WindowMaximized))
                    m_window->setGeometry(m_geometryBeforeFullScreen);
            } else {
                // Both values must be read before showFullScreen(), which changes them.
                m_geometryBeforeFullScreen = m_window->geometry();
                m_stateBeforeFullScreen = m_window->windowStates();
                m_window->showFullScreen();
            }
        }
        return MethodCallResult::success();
    }
    return MethodCallResult::notImplemented();
}

void WindowChannelHandler::install(QWindow *window, ApplicationMenu *menu)
{
    // Shared ownership lets the registered lambda keep the handler alive, and copies of the lambda
    // use the same saved full-screen state.
    auto handler = std::make_shared<WindowChannelHandler>(window, menu);
    MethodChannelRegistry::instance().setHandler(kChannel, [handler](const QString &m, const QVariant &a) {
        return handler->handle(m, a);
    });
}
