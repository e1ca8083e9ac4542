#pragma once
// Answers the window channel ("com.quorvane.portal/window"): set the title, fill the
// screen's available area, toggle full screen. Holds the window weakly: once the
// window is gone the calls do nothing and still succeed.
#include "core/platform/method_channel.h"
#include "core/platform/window_channel.h"

#include <QPointer>
#include <QRect>
#include <QWindow>

class ApplicationMenu;

class WindowChannelHandler
{
public:
    static inline const QString kChannel = QString::fromLatin1(WindowChannel::kName);

    WindowChannelHandler(QWindow *window, ApplicationMenu *menu);
    MethodCallResult handle(const QString &method, const QVariant &arguments);
    // Installs this handler on the registry under kChannel.
    static void install(QWindow *window, ApplicationMenu *menu);

private:
    QPointer<QWindow> m_window;
    ApplicationMenu *m_menu;
    QRect m_geometryBeforeFullScreen;
    Qt::WindowStates m_stateBeforeFullScreen;
};
