/*
 * Turns key codes into DirectionalFocus moves in the item's own window, with caret checks in front
 * for text fields. The return value tells the caller whether the key is used up, not whether focus
 * moved.
 */
#include "core/navigation/arrow_focus.h"

#include "core/navigation/directional_focus.h"
#include "core/navigation/focus_keeper.h"


bool ArrowFocus::moveFrom(QQuickItem *from, int key)
{
    if (!from || !from->window())
        return false;
    using D = DirectionalFocus::Direction;
    D direction;
    switch (key) {
    case Qt::Key_Up: direction = D::Up; break;
    case Qt::Key_Down: direction = D::Down; break;
    case Qt::Key_Left: direction = D::Left; break;
    case Qt::Key_Right: direction = D::Right; break;
    default: return false;
    }
    DirectionalFocus::move(from->window(), direction);
    return true;
}

bool ArrowFocus::filterFieldKey(QQuickItem *field, int key)
{
    if (!field)
        return false;
    const int length = field->property("text").toString().size();
    const int caret = field->property("cursorPosition").toInt();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return moveFrom(field, key);
    case Qt::Key_Left:
        return (length == 0 || caret == 0) && moveFrom(field, key);
    case Qt::Key_Right:
        // With "abc", Right moves focus only at caret 3; at 0 to 2 it returns false and the field
        // keeps the key.
        return (length == 0 || caret >= length) && moveFrom(field, key);
    default:
        return false;
    }
}

void ArrowFocus::focusChosen(QQuickItem *control)
{
    // Without a keeper for the window, focus is forced directly; a null control does nothing.
    if (FocusKeeper *keeper = control ? FocusKeeper::of(control->window()) : nullptr)
        keeper->adopt(control);
    else if (control)
        control->forceActiveFocus();
}
