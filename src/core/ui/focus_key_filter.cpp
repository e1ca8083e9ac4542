#include "core/ui/focus_key_filter.h"


#include <QQmlEngine>

bool FocusKeys::activationKey(int key)
{
    // Qt::Key_Return is the main Enter key, Qt::Key_Enter the one on the numeric keypad.
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

FocusKeys::Decision FocusKeys::decision(bool pressed, int key, bool autoRepeat)
{
    if (pressed && !autoRepeat)
        return Deliver;
    return activationKey(key) ? Handled : Ignored;
}
