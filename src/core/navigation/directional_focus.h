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

// The candidate that `move` would pick, without moving focus.
QQuickItem *findNext(QQuickWindow *window, Direction direction);
// Moves focus; returns false when nothing lies in that direction. With no focused
// item, focuses the first focusable item (top-left first).
bool move(QQuickWindow *window, Direction direction);
// Scrolls every enclosing Flickable so that `item` is inside its viewport.
void ensureVisible(QQuickItem *item);

} // namespace DirectionalFocus
