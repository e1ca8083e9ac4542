#pragma once
// QML's way to hand an arrow key on to geometric focus traversal from an item it holds (a text
// field passes on the arrows it does not use). QML reaches it as the singleton ArrowFocus
// (module Viremo); it keeps nothing.
#include <QObject>

class QQuickItem;

class ArrowFocus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Moves focus in the arrow key's direction within `from`'s window. True for an arrow key,
    // even at an edge (like the app-wide arrows); false for any other key.
    Q_INVOKABLE bool moveFrom(QQuickItem *from, int key);
};
