#pragma once
// QML's way to hand an arrow key on to geometric focus traversal from an item it holds (a text
// field passes on the arrows it does not use), the one key rule of the filter fields, and a
// focus the view places on purpose. QML reaches it as the singleton ArrowFocus (module Viremo);
// it keeps nothing.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class ArrowFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Moves focus in the arrow key's direction within `from`'s window. True for an arrow key,
    // even at an edge (like the app-wide arrows); false for any other key.
    Q_INVOKABLE bool moveFrom(QQuickItem *from, int key);
    // A key-down in a one-line filter field (a TextField or TextInput): Enter, Numpad Enter and
    // Select are taken and do nothing (the filter applies as one types); Up and Down move focus;
    // Left moves focus when the text is empty or the caret at its start, Right when the text is
    // empty or the caret at its end (otherwise the caret moves). True when the key was taken.
    Q_INVOKABLE bool filterFieldKey(QQuickItem *field, int key);
    // Focuses a control the view chose to answer a focus request, remembered at once by the
    // window's focus keeper (see FocusKeeper::adopt).
    Q_INVOKABLE void focusChosen(QQuickItem *control);
};
