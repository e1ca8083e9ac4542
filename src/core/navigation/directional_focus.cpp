#include "core/navigation/directional_focus.h"

#include "core/navigation/popup_scope.h"

#include <QQmlContext>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace DirectionalFocus {

namespace {

bool inherits(const QObject *o, const char *className) { return o && o->inherits(className); }

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Focus stays inside an open pop-up (dialog, drawer, menu) that holds it, or inside the
// topmost open modal pop-up when focus was left behind it.
QQuickItem *scopeRoot(QQuickWindow *window)
{
    if (QQuickItem *popup = PopupScope::keyScope(window))
        return popup;
    return window->contentItem();
}


QQuickItem *itemProperty(const QQuickItem *item, const char *name)
{
    return item->property(name).value<QQuickItem *>();
}

// An item view (ListView, GridView) keeps delegates it no longer shows as children of its
// content item, culled but still "visible", at their old places: rows put back in its reuse
// pool or whose model row is gone (their index turns -1 at once; the view forgets them only
// at its next layout), and rows it let go when they scrolled away. Only the rows the view
// holds now count, with its header, footer and highlight. (Section headers are not rows
// either; no screen makes them focusable.)
// A table view keeps pooled cells the same way, with their old index: there only the cell
// the table holds at that place counts.
bool isLiveViewChild(QQuickItem *item)
{
    QQuickItem *content = item->parentItem();
    QQuickItem *view = content ? content->parentItem() : nullptr;
    if (!view || !inherits(view, "QQuickFlickable") || itemProperty(view, "contentItem") != content)
        return true;
    for (QQmlContext *context = qmlContext(item); context; context = context->parentContext()) {
        QObject *data = context->contextObject();
        if (data && data->inherits("QQmlDelegateModelItem")) {
            if (data->property("index").toInt() < 0)
                return false;
            break;
        }
    }
    const QPointF centre = item->position() + QPointF(item->width() / 2, item->height() / 2);
    if (inherits(view, "QQuickTableView")) {
        QPoint cell(-1, -1);
        QQuickItem *held = nullptr;
        // Qt 6.4 takes the position in the table's own coordinates.
        QMetaObject::invokeMethod(view, "cellAtPos", Qt::DirectConnection, Q_RETURN_ARG(QPoint, cell),
                                  Q_ARG(QPointF, content->mapToItem(view, centre)), Q_ARG(bool, false));
        QMetaObject::invokeMethod(view, "itemAtCell", Qt::DirectConnection, Q_RETURN_ARG(QQuickItem *, held),
                                  Q_ARG(QPoint, cell));
        return held == item;
    }
    if (!inherits(view, "QQuickItemView"))
        return true;
    if (item == itemProperty(view, "headerItem") || item == itemProperty(view, "footerItem")
        || item == itemProperty(view, "highlightItem"))
        return true;
    int index = -1;
    QMetaObject::invokeMethod(view, "indexAt", Qt::DirectConnection, Q_RETURN_ARG(int, index),
                              Q_ARG(qreal, centre.x()), Q_ARG(qreal, centre.y()));
    if (index < 0)
        return false;
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Qt::DirectConnection, Q_RETURN_ARG(QQuickItem *, row),
                              Q_ARG(int, index));
    return row == item;
}

struct Collector
{
    QQuickItem *current = nullptr; // the focused control; null when none
    bool scrollIn = false;         // rows scrolled out of sight of any view count too
    QVector<QQuickItem *> out;

    // `reach` is the part of the scene where a candidate must show: the window, cut down to
    // the viewport of every scrollable view around it that focus is not in yet. Inside the
    // view that holds focus the rows beyond its edges count too: moving there scrolls them
    // in. Hidden, disabled, transparent and stale rows are out, and so is the page a stack
    // view slid away.
    void collect(QQuickItem *item, QRectF reach, bool unbounded)
    {
        if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0.0 || !isLiveViewChild(item))
            return;
        // A view applies model changes and lays out rows scrolled in at its next polish: do
        // it now, so that the rows looked at are those of the model and the scroll as they stand.
        if (inherits(item, "QQuickItemView") || inherits(item, "QQuickTableView")) {
            QMetaObject::invokeMethod(item, "forceLayout", Qt::DirectConnection);
            item->ensurePolished();
        }
        const QRectF rect = sceneRect(item);
        if (isFocusable(item) && (unbounded || rect.intersects(reach)))
            out.append(item);
        if (inherits(item, "QQuickFlickable")) {
            if (scrollIn || (current && isAncestor(item, current))) {
                unbounded = true;
            } else {
                if (!unbounded)
                    reach = reach.intersected(rect);
                else
                    reach = rect;
                unbounded = false;
                if (reach.isEmpty())
                    return;
            }
        }
        // In a stack of screens only the top one is reachable.
        if (inherits(item, "QQuickStackView")) {
            if (auto *top = itemProperty(item, "currentItem"))
                collect(top, reach, unbounded);
            return;
        }
        const auto children = item->childItems();
        for (QQuickItem *child : children)
            collect(child, reach, unbounded);
    }
};

// Is `c` beyond `cur` in the direction? And the distances along and across it.
bool inDirection(const QRectF &cur, const QRectF &c, Direction d, double &major, double &minor)
{
    const QPointF cc = cur.center();
    const QPointF tc = c.center();
    switch (d) {
    case Direction::Right:
        if (tc.x() <= cc.x() || c.right() <= cur.right() - 0.5) return false;
        major = std::max(0.0, c.left() - cur.right());
        minor = std::abs(tc.y() - cc.y());
        return true;
    case Direction::Left:
        if (tc.x() >= cc.x() || c.left() >= cur.left() + 0.5) return false;
        major = std::max(0.0, cur.left() - c.right());
        minor = std::abs(tc.y() - cc.y());
        return true;
    case Direction::Down:
        if (tc.y() <= cc.y() || c.bottom() <= cur.bottom() - 0.5) return false;
        major = std::max(0.0, c.top() - cur.bottom());
        minor = std::abs(tc.x() - cc.x());
        return true;
    case Direction::Up:
        if (tc.y() >= cc.y() || c.top() >= cur.top() + 0.5) return false;
        major = std::max(0.0, cur.top() - c.bottom());
        minor = std::abs(tc.x() - cc.x());
        return true;
    }
    return false;
}

bool horizontal(Direction d) { return d == Direction::Left || d == Direction::Right; }

// Whether `c` shares the row (Left, Right) or the column (Up, Down) of `cur`.
bool inBeam(const QRectF &cur, const QRectF &c, Direction d)
{
    return horizontal(d) ? c.bottom() > cur.top() && c.top() < cur.bottom() : c.right() > cur.left() && c.left() < cur.right();
}

// Whether `c` lies clearly that way, not nearly level with `cur` across the move: within about
// 70 degrees of the direction (a button far to the left and a little higher is not "up").
bool inCone(const QRectF &cur, const QRectF &c, Direction d)
{
    const QPointF delta = c.center() - cur.center();
    const double along = horizontal(d) ? delta.x() : delta.y();
    const double across = horizontal(d) ? delta.y() : delta.x();
    return 3 * std::abs(along) >= std::abs(across);
}

// The squared distance between the nearest points of two rectangles.
double edgeDistance2(const QRectF &a, const QRectF &b)
{
    const double dx = std::max({0.0, b.left() - a.right(), a.left() - b.right()});
    const double dy = std::max({0.0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

QQuickItem *enclosingItemView(const QQuickItem *item)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (inherits(p, "QQuickItemView") || inherits(p, "QQuickTableView"))
            return p;
    return nullptr;
}

// What a candidate covers across the move: a row of a list or grid that focus is not in
// stands for the whole breadth of its view, so the list beside the focused control is in line
// with it even where its rows end (a short channel list beside the player's buttons), and among
// its rows the one nearest in line wins.
QRectF beamRect(const QQuickItem *candidate, const QQuickItem *current, Direction d)
{
    QRectF r = sceneRect(candidate);
    const QQuickItem *view = enclosingItemView(candidate);
    if (!view || isAncestor(view, current))
        return r;
    const QRectF v = sceneRect(view);
    if (horizontal(d)) {
        r.setTop(std::min(r.top(), v.top()));
        r.setBottom(std::max(r.bottom(), v.bottom()));
    } else {
        r.setLeft(std::min(r.left(), v.left()));
        r.setRight(std::max(r.right(), v.right()));
    }
    return r;
}

} // namespace

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

bool isFocusable(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && item->isVisible() && item->isEnabled() && item->width() > 0
           && item->height() > 0;
}

bool isTextInput(const QQuickItem *item)
{
    return inherits(item, "QQuickTextInput") || inherits(item, "QQuickTextEdit");
}

namespace {

QQuickItem *pick(const QVector<QQuickItem *> &candidates, QQuickItem *current, Direction direction)
{
    if (candidates.isEmpty())
        return nullptr;
    if (!current) {
        return *std::min_element(candidates.begin(), candidates.end(), [](QQuickItem *a, QQuickItem *b) {
            const QRectF ra = sceneRect(a), rb = sceneRect(b);
            return std::make_pair(ra.top(), ra.left()) < std::make_pair(rb.top(), rb.left());
        });
    }
    const QRectF cur = sceneRect(current);
    QQuickItem *best = nullptr;
    int bestTier = -1;
    double bestScore = std::numeric_limits<double>::max();
    for (QQuickItem *c : candidates) {
        if (c == current || isAncestor(c, current) || isAncestor(current, c))
            continue;
        const QRectF rect = sceneRect(c);
        double major = 0, minor = 0;
        if (!inDirection(cur, rect, direction, major, minor))
            continue;
        // Items sharing the row/column win, nearest along the move first; then items lying
        // clearly that way (a button level with this one far to the left is not "up"), then the
        // rest, each the nearest edge to edge.
        const int tier = inBeam(cur, beamRect(c, current, direction), direction) ? 2 : inCone(cur, rect, direction) ? 1 : 0;
        const double score = tier == 2 ? 13.0 * major * major + minor * minor : edgeDistance2(cur, rect);
        if (tier > bestTier || (tier == bestTier && score < bestScore)) {
            best = c;
            bestScore = score;
            bestTier = tier;
        }
    }
    return best;
}

// The focused control (the focusable item around the focused one); null when none or
// when it lies outside the scope (behind a modal pop-up).
QQuickItem *focusedControl(QQuickWindow *window, QQuickItem *scope)
{
    QQuickItem *current = window->activeFocusItem();
    while (current && !isFocusable(current) && current != window->contentItem())
        current = current->parentItem();
    if (current && (current == window->contentItem() || !isAncestor(scope, current)))
        return nullptr;
    return current;
}

// The best candidate, only among the items inside `within` when given, and not a text field
// when `exceptTextFields`.
QQuickItem *findIn(QQuickWindow *window, Direction direction, QQuickItem *within, bool exceptTextFields = false)
{
    QQuickItem *const scope = scopeRoot(window);
    QQuickItem *const current = focusedControl(window, scope);
    const QRectF windowRect(0, 0, window->width(), window->height());
    // What is shown comes first; only when nothing shown lies that way may the move enter
    // a scrollable view at a row scrolled out of sight (scrolling brings it in).
    for (const bool scrollIn : {false, true}) {
        Collector collector;
        collector.current = current;
        collector.scrollIn = scrollIn;
        collector.collect(scope, windowRect, false);
        collector.out.erase(std::remove_if(collector.out.begin(), collector.out.end(),
                                           [&](QQuickItem *c) {
                                               return (within && !isAncestor(within, c)) || (exceptTextFields && isTextInput(c));
                                           }),
                            collector.out.end());
        if (QQuickItem *next = pick(collector.out, current, direction))
            return next;
    }
    return nullptr;
}

// A scroll position of the flickable along one axis, kept within the range the flickable
// itself allows: its content and the margins it keeps before and after it.
double clampedScroll(const QQuickItem *flickable, bool vertical, double pos)
{
    const double origin = flickable->property(vertical ? "originY" : "originX").toDouble();
    const double extent = flickable->property(vertical ? "contentHeight" : "contentWidth").toDouble();
    const double before = flickable->property(vertical ? "topMargin" : "leftMargin").toDouble();
    const double after = flickable->property(vertical ? "bottomMargin" : "rightMargin").toDouble();
    const double size = vertical ? flickable->height() : flickable->width();
    const double first = origin - before;
    return std::clamp(pos, first, std::max(first, origin + extent + after - size));
}

// What the item draws, in its own coordinates: its rectangle and those of its shown children
// (a glow or an outline drawn around it).
QRectF drawnRect(const QQuickItem *item)
{
    QRectF r(0, 0, item->width(), item->height());
    const auto children = item->childItems();
    for (const QQuickItem *child : children)
        if (child->isVisible() && child->opacity() > 0.0)
            r = r.united(child->mapRectToItem(item, QRectF(0, 0, child->width(), child->height())));
    return r;
}

// A list lays out the rows beyond its edges only a while after it scrolled: scroll it by
// the focused row's extent so that the next row exists. False when it cannot scroll that way.
bool nudge(QQuickItem *view, QQuickItem *row, Direction direction)
{
    const bool vertical = direction == Direction::Up || direction == Direction::Down;
    const char *pos = vertical ? "contentY" : "contentX";
    const double step = vertical ? row->height() : row->width();
    const double now = view->property(pos).toDouble();
    const bool forward = direction == Direction::Down || direction == Direction::Right;
    const double next = clampedScroll(view, vertical, now + (forward ? step : -step));
    if (std::abs(next - now) < 0.5)
        return false;
    view->setProperty(pos, next);
    return true;
}

} // namespace

bool isLive(const QQuickItem *item)
{
    if (!item || !item->window())
        return false;
    for (QQuickItem *p = const_cast<QQuickItem *>(item); p; p = p->parentItem())
        if (!isLiveViewChild(p))
            return false;
    return true;
}

QVector<QQuickItem *> shownFocusables(QQuickItem *scope)
{
    if (!scope || !scope->window())
        return {};
    QQuickWindow *window = scope->window();
    Collector collector;
    collector.collect(scope, QRectF(0, 0, window->width(), window->height()), false);
    std::stable_sort(collector.out.begin(), collector.out.end(), [](QQuickItem *a, QQuickItem *b) {
        const QRectF ra = sceneRect(a), rb = sceneRect(b);
        return std::make_pair(ra.top(), ra.left()) < std::make_pair(rb.top(), rb.left());
    });
    return collector.out;
}

QQuickItem *focusedControl(QQuickWindow *window)
{
    return window ? focusedControl(window, window->contentItem()) : nullptr;
}

QQuickItem *findNext(QQuickWindow *window, Direction direction)
{
    return window ? findIn(window, direction, nullptr) : nullptr;
}

bool leaveTextField(QQuickWindow *window)
{
    if (!window)
        return false;
    for (const Direction d : {Direction::Down, Direction::Up, Direction::Right, Direction::Left}) {
        if (QQuickItem *next = findIn(window, d, nullptr, true)) {
            next->forceActiveFocus(Qt::TabFocusReason);
            ensureVisible(next);
            return true;
        }
    }
    return false;
}

void ensureVisible(QQuickItem *item)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (!inherits(p, "QQuickFlickable"))
            continue;
        QQuickItem *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        // The item with what it draws around itself, and the room the view keeps around its
        // content (a grow-on-focus tile at the first column still has its margin beside it).
        const QRectF r = item->mapRectToItem(content, drawnRect(item))
                             .adjusted(-p->property("leftMargin").toDouble(), -p->property("topMargin").toDouble(),
                                       p->property("rightMargin").toDouble(), p->property("bottomMargin").toDouble());
        const double w = p->width(), h = p->height();
        double x = p->property("contentX").toDouble();
        double y = p->property("contentY").toDouble();
        if (r.top() < y)
            y = r.top();
        else if (r.bottom() > y + h)
            y = r.bottom() - h;
        if (r.left() < x)
            x = r.left();
        else if (r.right() > x + w)
            x = r.right() - w;
        p->setProperty("contentX", clampedScroll(p, false, x));
        p->setProperty("contentY", clampedScroll(p, true, y));
    }
}

bool move(QQuickWindow *window, Direction direction)
{
    if (!window)
        return false;
    QQuickItem *next = nullptr;
    // Inside a list, the next row comes first, even one not laid out yet; then the rest.
    QQuickItem *current = focusedControl(window, scopeRoot(window));
    if (QQuickItem *view = enclosingItemView(current)) {
        next = findIn(window, direction, view);
        if (!next) {
            const double x = view->property("contentX").toDouble(), y = view->property("contentY").toDouble();
            if (nudge(view, current, direction))
                next = findIn(window, direction, view);
            if (!next) {
                view->setProperty("contentX", x);
                view->setProperty("contentY", y);
            }
        }
    }
    if (!next)
        next = findNext(window, direction);
    if (!next)
        return false;
    next->forceActiveFocus(Qt::TabFocusReason);
    ensureVisible(next);
    return true;
}

} // namespace DirectionalFocus
