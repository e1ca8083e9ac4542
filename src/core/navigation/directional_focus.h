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
// Moves focus; returns false when nothing lies in that direction. Inside a list the next
// row wins, scrolling the list when that row is not laid out yet. With no focused item,
// focuses the first focusable item (top-left first).
bool move(QQuickWindow *window, Direction direction);
// Scrolls every enclosing Flickable so that `item` is inside its viewport.
void ensureVisible(QQuickItem *item);

} // namespace DirectionalFocus
