#include "core/navigation/app_key_bindings.h"

#include "core/navigation/directional_focus.h"
#include "core/navigation/navigator.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>

AppKeyBindings::AppKeyBindings(QQuickWindow *window) : QObject(window), m_window(window) {}

AppKeyBindings *AppKeyBindings::install(QQuickWindow *window)
{
    auto *bindings = new AppKeyBindings(window);
    window->installEventFilter(bindings);
    return bindings;
}

bool AppKeyBindings::activate(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        const QMetaObject *mo = p->metaObject();
        for (const char *method : {"click()", "activate()"}) {
            const int idx = mo->indexOfMethod(method);
            if (idx >= 0 && mo->method(idx).methodType() != QMetaMethod::Signal) {
                mo->method(idx).invoke(p, Qt::DirectConnection);
                return true;
            }
        }
        for (const char *signal : {"activated()", "clicked()"}) {
            const int idx = mo->indexOfMethod(signal);
            if (idx >= 0) {
                mo->method(idx).invoke(p, Qt::DirectConnection);
                return true;
            }
        }
        if (p->activeFocusOnTab())
            break; // do not climb past the focused control itself
    }
    return false;
}

bool AppKeyBindings::handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (modifiers & ~(Qt::KeypadModifier))
        return false; // bindings are single keys without modifiers
    QQuickWindow *w = m_window;
    if (!w)
        return false;
    QQuickItem *focused = w->activeFocusItem();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (DirectionalFocus::isTextInput(focused))
            return false;
        using D = DirectionalFocus::Direction;
        const D d = key == Qt::Key_Up ? D::Up : key == Qt::Key_Down ? D::Down : key == Qt::Key_Left ? D::Left : D::Right;
        DirectionalFocus::move(w, d);
        return true; // taken even at an edge, like a remote
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        if (!focused || focused == w->contentItem())
            return false;
        if (autoRepeat)
            return true; // held down: acts once per press
        return activate(focused);
    case Qt::Key_Escape:
    case Qt::Key_Back:
        Navigator::navigatorKey()->maybePop();
        return true;
    default:
        return false;
    }
}

bool AppKeyBindings::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress || m_delivering)
        return false;
    // Deliver to the focused control first; only what it leaves reaches the bindings.
    auto *key = static_cast<QKeyEvent *>(event);
    m_delivering = true;
    key->setAccepted(false);
    QCoreApplication::sendEvent(m_window, key);
    m_delivering = false;
    if (!key->isAccepted() && handleKey(key->key(), key->modifiers(), key->isAutoRepeat()))
        key->accept();
    return true;
}
