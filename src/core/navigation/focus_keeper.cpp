#include "core/navigation/focus_keeper.h"

#include "core/navigation/directional_focus.h"
#include "core/navigation/navigator.h"
#include "core/navigation/popup_scope.h"

#include <QTimer>

namespace {

constexpr int kRetryMs = 100;
constexpr int kMaxRetries = 50; // a page sliding or fading in gets five seconds to come on screen

bool inherits(const QObject *o, const char *className) { return o && o->inherits(className); }

// The navigator's stack view: the first one under the window's content, outside the overlay.
QQuickItem *findStack(QQuickItem *item)
{
    if (inherits(item, "QQuickStackView"))
        return item;
    if (inherits(item, "QQuickOverlay"))
        return nullptr;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *stack = findStack(child))
            return stack;
    return nullptr;
}

// The page of the navigator's stack view that `item` lies on; null when it lies on none.
QQuickItem *pageOf(QQuickItem *item)
{
    QQuickItem *stack = item && item->window() ? findStack(item->window()->contentItem()) : nullptr;
    if (!stack)
        return nullptr;
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (p->parentItem() == stack)
            return p;
    return nullptr;
}

// Items that hold focus only on behalf of a control inside them: focus resting on one of them
// (a control inside went away) is focus nowhere.
bool isContainer(const QQuickItem *item, const QQuickWindow *window)
{
    // A page that is itself the focus target (a full-screen viewer) holds focus for itself.
    if (item->property("holdsFocus").toBool())
        return false;
    // The root view and whatever holds the navigator's stack count too.
    const QQuickItem *stack = findStack(window->contentItem());
    return item == window->contentItem() || item->parentItem() == window->contentItem()
           || (stack && DirectionalFocus::isAncestor(item, stack)) || (item->flags() & QQuickItem::ItemIsFocusScope)
           || inherits(item, "QQuickStackView") || inherits(item, "QQuickItemView") || inherits(item, "QQuickOverlay")
           || inherits(item, "QQuickPopupItem") || inherits(item, "QQuickLoader") || pageOf(const_cast<QQuickItem *>(item)) == item;
}

QQuickItem *enclosingItemView(QQuickItem *item)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (inherits(p, "QQuickItemView"))
            return p;
    return nullptr;
}

} // namespace

FocusKeeper::FocusKeeper(QQuickWindow *window) : QObject(window), m_window(window)
{
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::onActiveFocusItemChanged);
    // A window that was not active when its page came holds no focus until it is activated.
    connect(window, &QWindow::activeChanged, this, &FocusKeeper::scheduleCheck);
    Navigator *navigator = Navigator::navigatorKey();
    connect(navigator, &Navigator::depthChanged, this, &FocusKeeper::scheduleCheck);
    connect(navigator, &Navigator::replaceRequested, this, &FocusKeeper::scheduleCheck);
    connect(navigator, &Navigator::replaceAllRequested, this, &FocusKeeper::scheduleCheck);
}

FocusKeeper *FocusKeeper::install(QQuickWindow *window)
{
    if (FocusKeeper *existing = of(window))
        return existing;
    return new FocusKeeper(window);
}

FocusKeeper *FocusKeeper::of(QQuickWindow *window)
{
    return window ? window->findChild<FocusKeeper *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QQuickItem *FocusKeeper::currentScope(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    if (QQuickItem *popup = PopupScope::keyScope(window))
        return popup;
    if (QQuickItem *page = topPage(window))
        return page;
    return window->contentItem();
}

QQuickItem *FocusKeeper::topPage(QQuickWindow *window)
{
    QQuickItem *stack = window ? findStack(window->contentItem()) : nullptr;
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

QString FocusKeeper::identityOf(const QQuickItem *control)
{
    if (!control)
        return {};
    const QString key = control->property("focusKey").toString();
    return key.isEmpty() ? control->objectName() : key;
}

QQuickItem *FocusKeeper::placeOf(QQuickItem *control) const
{
    if (QQuickItem *popup = PopupScope::popupItemOf(control))
        return popup;
    if (QQuickItem *page = pageOf(control))
        return page;
    return m_window->contentItem();
}

void FocusKeeper::remember(QQuickItem *control)
{
    QQuickItem *place = placeOf(control);
    if (!m_memory.contains(place))
        connect(place, &QObject::destroyed, this, [this, place] { m_memory.remove(place); });
    QList<Memory> &memories = m_memory[place];
    const QString identity = identityOf(control);
    memories.removeIf([&](const Memory &m) {
        return m.control == control || (!identity.isEmpty() && m.identity == identity) || (!m.control && m.identity.isEmpty());
    });
    memories.prepend({control, identity, enclosingItemView(control)});
    if (memories.size() > kRemembered)
        memories.resize(kRemembered);
}

void FocusKeeper::onActiveFocusItemChanged()
{
    if (!m_window)
        return;
    // The item holding focus may be hidden or disabled without losing it (a layout switch): watch it.
    disconnect(m_focusWatch[0]);
    disconnect(m_focusWatch[1]);
    if (QQuickItem *focusItem = m_window->activeFocusItem()) {
        m_focusWatch[0] = connect(focusItem, &QQuickItem::visibleChanged, this, &FocusKeeper::scheduleCheck);
        m_focusWatch[1] = connect(focusItem, &QQuickItem::enabledChanged, this, &FocusKeeper::scheduleCheck);
    }
    // Focus that leaves a control which went away (destroyed, hidden, disabled) was not moved by
    // the user: whatever takes it meanwhile (a list's current row, a scope's last child) is not
    // remembered until the check has looked for the same control again.
    if (m_hadControl && (!m_lastControl || !DirectionalFocus::isFocusable(m_lastControl) || !DirectionalFocus::isLive(m_lastControl)))
        m_lossPending = true;
    QQuickItem *control = DirectionalFocus::focusedControl(m_window);
    if (control && !m_lossPending)
        remember(control);
    m_lastControl = control;
    m_hadControl = control != nullptr;
    scheduleCheck();
}

void FocusKeeper::scheduleCheck()
{
    if (m_checkPending)
        return;
    m_checkPending = true;
    m_retries = 0;
    // After the current turn: the change that moved focus (a pop-up closing, a page pushed, a
    // list rebuilt) has finished, and whoever means to place focus has done so.
    QTimer::singleShot(0, this, &FocusKeeper::check);
}

void FocusKeeper::check()
{
    m_checkPending = false;
    if (m_lossPending && m_window) {
        m_lossPending = false;
        relocate();
        if (QQuickItem *control = DirectionalFocus::focusedControl(m_window))
            remember(control);
    }
    if (restoreNow() || !m_window || !needsFocus(currentScope(m_window)) || ++m_retries > kMaxRetries)
        return;
    // Nothing to focus yet (a page sliding in is off screen at first): try again shortly.
    m_checkPending = true;
    QTimer::singleShot(kRetryMs, this, &FocusKeeper::check);
}

bool FocusKeeper::needsFocus(QQuickItem *scope) const
{
    if (!m_window || !scope)
        return false;
    QQuickItem *focusItem = m_window->activeFocusItem();
    // An inactive window keeps its focus chain; it comes back when the window is activated.
    if (!focusItem && !m_window->isActive())
        return false;
    // A hidden or disabled item may keep focus: keys would go where nobody sees.
    if (focusItem && (!focusItem->isVisible() || !focusItem->isEnabled()))
        return true;
    if (QQuickItem *control = DirectionalFocus::focusedControl(m_window)) {
        if (!DirectionalFocus::isLive(control))
            return true; // a row its list let go
        // Behind an open pop-up that keys belong to, or on a page no longer on top.
        if (PopupScope::keyScope(m_window))
            return !DirectionalFocus::isAncestor(scope, control);
        QQuickItem *page = pageOf(control);
        return page && page != scope;
    }
    return !focusItem || isContainer(focusItem, m_window);
}

QQuickItem *FocusKeeper::pickIn(QQuickItem *scope) const
{
    const QVector<QQuickItem *> shown = DirectionalFocus::shownFocusables(scope);
    if (shown.isEmpty())
        return nullptr;
    // The last control, else the one before it, and so on: a control that went with a layout
    // (the full-screen layout's close button, the player's back button) hands focus back to the
    // one the user acted on before it came.
    const QList<Memory> memories = m_memory.value(scope);
    for (qsizetype i = 0; i < memories.size(); ++i) {
        const Memory &memory = memories[i];
        if (memory.control && shown.contains(memory.control.data()))
            return memory.control;
        if (!memory.identity.isEmpty())
            for (QQuickItem *c : shown)
                if (identityOf(c) == memory.identity)
                    return c;
        // A row of a list that was rebuilt without it: the list's first row, before older places.
        if (QQuickItem *view = memory.view; view && view->isVisible() && DirectionalFocus::isAncestor(scope, view)) {
            QQuickItem *first = nullptr;
            QMetaObject::invokeMethod(view, "positionViewAtBeginning", Qt::DirectConnection);
            QMetaObject::invokeMethod(view, "forceLayout", Qt::DirectConnection);
            QMetaObject::invokeMethod(view, "itemAtIndex", Qt::DirectConnection, Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0));
            for (QQuickItem *c : shown)
                if (first && DirectionalFocus::isAncestor(first, c))
                    return c;
        }
    }
    for (QQuickItem *c : shown)
        if (c->property("autofocus").toBool())
            return c;
    return shown.first();
}

void FocusKeeper::relocate()
{
    // The control that went away may show again elsewhere: the same entry of a rebuilt list,
    // the same control in another layout. Only then does focus move from where it fell.
    QQuickItem *scope = currentScope(m_window);
    const Memory memory = m_memory.value(scope).value(0);
    QQuickItem *focused = DirectionalFocus::focusedControl(m_window);
    if (memory.identity.isEmpty() || (focused && identityOf(focused) == memory.identity))
        return;
    const QVector<QQuickItem *> shown = DirectionalFocus::shownFocusables(scope);
    for (QQuickItem *c : shown) {
        if ((c == memory.control.data() || identityOf(c) == memory.identity) && c != focused) {
            c->forceActiveFocus(Qt::OtherFocusReason);
            DirectionalFocus::ensureVisible(c);
            return;
        }
    }
}

bool FocusKeeper::restoreNow()
{
    if (!m_window)
        return false;
    QQuickItem *scope = currentScope(m_window);
    if (!needsFocus(scope))
        return false;
    QQuickItem *target = pickIn(scope);
    if (!target)
        return false;
    target->forceActiveFocus(Qt::OtherFocusReason);
    DirectionalFocus::ensureVisible(target);
    return true;
}

void FocusKeeper::adopt(QQuickItem *control)
{
    if (!m_window || !DirectionalFocus::isFocusable(control) || control->window() != m_window)
        return;
    control->forceActiveFocus(Qt::OtherFocusReason);
    DirectionalFocus::ensureVisible(control);
    m_lossPending = false;
    remember(control);
}
