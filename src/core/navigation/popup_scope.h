#pragma once
// Qt Quick Controls pop-ups (dialogs, drawers, menus) live in the window's overlay, apart
// from the screen that opened them. Keys, directional focus and Back must treat an open
// pop-up as their scope: these helpers find it and close it.
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace PopupScope {

// The pop-up's own item that `item` lies in, or null when it lies in no pop-up.
QQuickItem *popupItemOf(const QQuickItem *item);
// The Popup object behind a pop-up item.
QObject *popupOf(const QQuickItem *popupItem);
// The topmost open modal pop-up's item, or null.
QQuickItem *topModalPopupItem(QQuickWindow *window);
// Where keys and focus belong now: the pop-up holding focus, else the topmost open modal
// pop-up; null when neither (the screens are the scope).
QQuickItem *keyScope(QQuickWindow *window);
// Back on a pop-up: a dialog is rejected, any other pop-up closed.
void closeByBack(QObject *popup);

} // namespace PopupScope
