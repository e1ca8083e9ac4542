#pragma once
// Helpers for tests that drive a real Qt Quick window.
#include <QQuickItem>

// Repeater and ListView delegates are not QObject children of their view: walk the item tree.
inline QQuickItem *findItemByName(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *c : children)
        if (QQuickItem *f = findItemByName(c, name))
            return f;
    return nullptr;
}
