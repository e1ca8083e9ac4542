#include "core/navigation/app_key_bindings.h"

#include "core/navigation/directional_focus.h"
#include "core/navigation/focus_keeper.h"
#include "core/navigation/navigator.h"
#include "core/navigation/popup_scope.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>

AppKeyBindings::AppKeyBindings(QQuickWindow *window) : QObject(window), m_window(window) {}

AppKeyBindings *AppKeyBindings::install(QQuickWindow *window)
{
    auto *bindings = new AppKeyBindings(window);
    window->installEventFilter(bindings);
    // Keys need a control to land on: focus is kept somewhere.
    FocusKeeper::install(window);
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
        // Back in a text field first leaves the field (a remote has no other way out of it);
        // the next Back steps back as anywhere else.
        if (DirectionalFocus::isTextInput(focused) && DirectionalFocus::leaveTextField(w))
            return true;
        // Back on an open pop-up closes that pop-up, never the screen under it.
        if (QQuickItem *popupItem = PopupScope::keyScope(w)) {
            QObject *popup = PopupScope::popupOf(popupItem);
            // The pop-up may answer Back itself (refuse it, or tell its owner): its content
            // hears the key even when focus sits outside the content (on the pop-up, a footer).
            auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
            if (content && !DirectionalFocus::isAncestor(content, focused)) {
                QKeyEvent back(QEvent::KeyPress, key, modifiers);
                back.setAccepted(false);
                QCoreApplication::sendEvent(content, &back);
                if (back.isAccepted())
                    return true;
            }
            PopupScope::closeByBack(popup);
        } else {
            Navigator::navigatorKey()->maybePop();
        }
        return true;
    default:
        return false;
    }
}

bool AppKeyBindings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched != m_window) {
        // A pop-up's own item: the key has passed every control inside the pop-up untaken.
        // The pop-up would swallow it here; the bindings get it first.
        if (watched != PopupScope::keyScope(m_window) || !handleKey(key->key(), key->modifiers(), key->isAutoRepeat()))
            return false;
        key->accept();
        return true;
    }
    if (m_delivering)
        return false;
    if (QQuickItem *scope = PopupScope::keyScope(m_window)) {
        if (!PopupScope::popupItemOf(m_window->activeFocusItem())) {
            // Focus was left behind an open modal pop-up: nothing behind it gets the key.
            // An arrow brings focus into the pop-up; Back is delivered there (the pop-up may
            // answer it its own way); anything else is dropped.
            const int k = key->key();
            const bool back = k == Qt::Key_Escape || k == Qt::Key_Back;
            const bool arrow = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
            if (arrow || back) {
                if (!DirectionalFocus::move(m_window, DirectionalFocus::Direction::Down))
                    scope->forceActiveFocus(Qt::OtherFocusReason);
            }
            if (!back || !PopupScope::popupItemOf(m_window->activeFocusItem())) {
                key->accept();
                return true;
            }
        }
        scope->installEventFilter(this);
    }
    // Deliver to the focused control first; only what it leaves reaches the bindings.
    m_delivering = true;
    key->setAccepted(false);
    QCoreApplication::sendEvent(m_window, key);
    m_delivering = false;
    if (!key->isAccepted() && handleKey(key->key(), key->modifiers(), key->isAutoRepeat()))
        key->accept();
    return true;
}
