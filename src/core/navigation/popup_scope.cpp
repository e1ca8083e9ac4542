/*
 * Recognises pop-ups by their Qt class names and reads their state through properties and the
 * meta-object. keyScope combines the item walk upwards from the focus with the search of the
 * overlay's children, and stacksAbove settles which of two candidates lies on top.
 */
#include "core/navigation/popup_scope.h"

#include <QMetaMethod>

namespace PopupScope {

namespace {

bool isPopupItem(const QQuickItem *item) { return item && item->inherits("QQuickPopupItem"); }

bool isOpenPopupItem(const QQuickItem *item)
{
    if (!isPopupItem(item) || !item->isVisible())
        return false;
    QObject *popup = popupOf(item);
    return popup && popup->property("visible").toBool();
}

// Overlay children are painted by z, then in the order they were added.
bool stacksAbove(const QQuickItem *a, const QQuickItem *b)
{
    // Order is defined only between siblings; for different parents neither item counts as above
    // the other.
    if (a == b || a->parentItem() != b->parentItem())
        return false;
    if (a->z() != b->z())
        return a->z() > b->z();
    const auto siblings = a->parentItem()->childItems();
    return siblings.indexOf(const_cast<QQuickItem *>(a)) > siblings.indexOf(const_cast<QQuickItem *>(b));
}

bool invokeIfPresent(QObject *object, const char *signature)
{
    const QMetaObject *mo = object->metaObject();
    const int idx = mo->indexOfMethod(signature);
    if (idx < 0)
        return false;
    mo->method(idx).invoke(object, Qt::DirectConnection);
    return true;
}

} // namespace

QQuickItem *popupItemOf(const QQuickItem *item)
{
    // The walk starts at the item itself, so a pop-up item is its own answer.
    for (QQuickItem *p = const_cast<QQuickItem *>(item); p; p = p->parentItem())
        if (isPopupItem(p))
            return p;
    return nullptr;
}

QObject *popupOf(const QQuickItem *popupItem)
{
    // A pop-up item is owned by its Popup.
    QObject *owner = popupItem ? popupItem->parent() : nullptr;
    return owner && owner->inherits("QQuickPopup") ? owner : nullptr;
}

QQuickItem *topModalPopupItem(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    QQuickItem *top = nullptr;
    const auto layers = window->contentItem()->childItems();
    for (QQuickItem *layer : layers) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        const auto items = layer->childItems();
        // The isOpenPopupItem test must come first: it proves that popupOf is not null before the
        // property is read.
        for (QQuickItem *item : items)
            if (isOpenPopupItem(item) && popupOf(item)->property("modal").toBool() && (!top || stacksAbove(item, top)))
                top = item;
    }
    return top;
}

QQuickItem *keyScope(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    QQuickItem *top = topModalPopupItem(window);
    QQuickItem *holder = popupItemOf(window->activeFocusItem());
    // Focus wins unless a modal pop-up covers it. If a focused menu and a later modal dialog share
    // one parent and z 0, the dialog is above and becomes the scope. When holder is top itself,
    // stacksAbove is false and it is returned.
    if (holder && isOpenPopupItem(holder) && (!top || !stacksAbove(top, holder)))
        return holder;
    return top;
}

void closeByBack(QObject *popup)
{
    if (!popup)
        return;
    // A dialog has close() too, but closing it that way would not signal a rejection, so reject()
    // is tried first.
    if (!invokeIfPresent(popup, "reject()"))
        invokeIfPresent(popup, "close()");
}

} // namespace PopupScope
