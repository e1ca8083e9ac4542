#include "core/navigation/directional_focus.h"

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

// Focus stays inside an open popup (dialog, drawer, menu) that holds it.
QQuickItem *scopeRoot(QQuickWindow *window, QQuickItem *current)
{
    for (QQuickItem *p = current; p; p = p->parentItem())
        if (inherits(p, "QQuickPopupItem"))
            return p;
    return window->contentItem();
}

// Candidates are on screen, or inside a scrollable view that is (scrolling brings them in).
// Anything else, such as the page a stack view slid away, is out of reach.
void collect(QQuickItem *item, const QRectF &windowRect, bool inScrollable, QVector<QQuickItem *> &out)
{
    if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0.0)
        return;
    const bool scrollable = inherits(item, "QQuickFlickable");
    if (scrollable && !sceneRect(item).intersects(windowRect))
        return;
    if (isFocusable(item) && (inScrollable || sceneRect(item).intersects(windowRect)))
        out.append(item);
    // In a stack of screens only the top one is reachable.
    if (inherits(item, "QQuickStackView")) {
        if (auto *current = item->property("currentItem").value<QQuickItem *>())
            collect(current, windowRect, inScrollable, out);
        return;
    }
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, windowRect, inScrollable || scrollable, out);
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

// Is `c` beyond `cur` in the direction? And the distances along and across it.
bool inDirection(const QRectF &cur, const QRectF &c, Direction d, double &major, double &minor, bool &inBeam)
{
    const QPointF cc = cur.center();
    const QPointF tc = c.center();
    switch (d) {
    case Direction::Right:
        if (tc.x() <= cc.x() || c.right() <= cur.right() - 0.5) return false;
        major = std::max(0.0, c.left() - cur.right());
        minor = std::abs(tc.y() - cc.y());
        inBeam = c.bottom() > cur.top() && c.top() < cur.bottom();
        return true;
    case Direction::Left:
        if (tc.x() >= cc.x() || c.left() >= cur.left() + 0.5) return false;
        major = std::max(0.0, cur.left() - c.right());
        minor = std::abs(tc.y() - cc.y());
        inBeam = c.bottom() > cur.top() && c.top() < cur.bottom();
        return true;
    case Direction::Down:
        if (tc.y() <= cc.y() || c.bottom() <= cur.bottom() - 0.5) return false;
        major = std::max(0.0, c.top() - cur.bottom());
        minor = std::abs(tc.x() - cc.x());
        inBeam = c.right() > cur.left() && c.left() < cur.right();
        return true;
    case Direction::Up:
        if (tc.y() >= cc.y() || c.top() >= cur.top() + 0.5) return false;
        major = std::max(0.0, cur.top() - c.bottom());
        minor = std::abs(tc.x() - cc.x());
        inBeam = c.right() > cur.left() && c.left() < cur.right();
        return true;
    }
    return false;
}

} // namespace

bool isFocusable(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && item->isVisible() && item->isEnabled() && item->width() > 0
           && item->height() > 0;
}

bool isTextInput(const QQuickItem *item)
{
    return inherits(item, "QQuickTextInput") || inherits(item, "QQuickTextEdit");
}

QQuickItem *findNext(QQuickWindow *window, Direction direction)
{
    if (!window)
        return nullptr;
    QQuickItem *current = window->activeFocusItem();
    // The focused control may be an inner item of a focusable control: use that control.
    while (current && !isFocusable(current) && current != window->contentItem())
        current = current->parentItem();
    QVector<QQuickItem *> candidates;
    collect(scopeRoot(window, current), QRectF(0, 0, window->width(), window->height()), false, candidates);
    if (candidates.isEmpty())
        return nullptr;
    if (!current || current == window->contentItem()) {
        return *std::min_element(candidates.begin(), candidates.end(), [](QQuickItem *a, QQuickItem *b) {
            const QRectF ra = sceneRect(a), rb = sceneRect(b);
            return std::make_pair(ra.top(), ra.left()) < std::make_pair(rb.top(), rb.left());
        });
    }
    const QRectF cur = sceneRect(current);
    QQuickItem *best = nullptr;
    bool bestInBeam = false;
    double bestScore = std::numeric_limits<double>::max();
    for (QQuickItem *c : candidates) {
        if (c == current || isAncestor(c, current) || isAncestor(current, c))
            continue;
        double major = 0, minor = 0;
        bool inBeam = false;
        if (!inDirection(cur, sceneRect(c), direction, major, minor, inBeam))
            continue;
        // Items sharing the row/column win over diagonal ones; then the weighted distance.
        const double score = 13.0 * major * major + minor * minor;
        if ((inBeam && !bestInBeam) || (inBeam == bestInBeam && score < bestScore)) {
            best = c;
            bestScore = score;
            bestInBeam = inBeam;
        }
    }
    return best;
}

void ensureVisible(QQuickItem *item)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (!inherits(p, "QQuickFlickable"))
            continue;
        QQuickItem *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QRectF r = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const double w = p->width(), h = p->height();
        const double originX = p->property("originX").toDouble();
        const double originY = p->property("originY").toDouble();
        const double maxX = originX + std::max(0.0, p->property("contentWidth").toDouble() - w);
        const double maxY = originY + std::max(0.0, p->property("contentHeight").toDouble() - h);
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
        p->setProperty("contentX", std::clamp(x, originX, std::max(originX, maxX)));
        p->setProperty("contentY", std::clamp(y, originY, std::max(originY, maxY)));
    }
}

bool move(QQuickWindow *window, Direction direction)
{
    QQuickItem *next = findNext(window, direction);
    if (!next)
        return false;
    next->forceActiveFocus(Qt::TabFocusReason);
    ensureVisible(next);
    return true;
}

} // namespace DirectionalFocus
