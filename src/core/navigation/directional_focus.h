#pragma once
// Geometric arrow-key focus traversal, which Qt Quick does not have: moves active
// focus to the nearest focusable item in a direction (by scene geometry) and
// scrolls the enclosing Flickable/ListView so the target is visible.
#include <QQuickItem>
#include <QQuickWindow>

namespace DirectionalFocus {

enum class Direction { Up, Down, Left, Right };

// Focusable: visible, enabled, takes focus by Tab (activeFocusOnTab), non-empty.
bool isFocusable(const QQuickItem *item);
bool isTextInput(const QQuickItem *item);
// Whether `item` is `ancestor` or lies inside it.
bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item);

// The nearest candidate in the direction, without moving focus. Candidates lie in the
// scope (the open pop-up that holds focus, else the topmost open modal pop-up, else the
// window), are shown (visible, enabled, not transparent, rows an item view holds now) and
// on screen; a row scrolled out of its view's sight counts only inside the view that holds
// focus, or when nothing shown lies that way.
QQuickItem *findNext(QQuickWindow *window, Direction direction);
// Moves focus out of the focused text field to the nearest control that is not one (below,
// else above, right, left): leaving a field is for the keys of the screen, not for the next
// field of a form. False when there is none.
bool leaveTextField(QQuickWindow *window);
// Moves focus; returns false when nothing lies in that direction. Inside a list the next
// row wins, scrolling the list when that row is not laid out yet. With no focused item,
// focuses the first focusable item (top-left first).
bool move(QQuickWindow *window, Direction direction);
// Whether `item` is still part of what its window shows: in the window, and no ancestor is a
// row an item view let go (a removed row, a row in the reuse pool).
bool isLive(const QQuickItem *item);
// The focusable items shown inside `scope` (the same rules as the candidates of a move),
// in top-left-first order.
QVector<QQuickItem *> shownFocusables(QQuickItem *scope);
// The focused control of the window: the focusable item around its active focus item; null
// when focus is nowhere (no item, or only a scope or container holds it).
QQuickItem *focusedControl(QQuickWindow *window);
// Scrolls every enclosing Flickable so that `item`, what it draws around itself (a glow) and the
// view's margins beside it are inside its viewport.
void ensureVisible(QQuickItem *item);

} // namespace DirectionalFocus
