/*
 * Lets an outside process ask a running window what it shows and which control has focus. When an
 * environment variable names a local socket, a server parented to the window listens there, and
 * each complete line it receives is one query. The first word selects the query and the rest of
 * the line is its argument; helpers then search the live item tree, and the reply goes back ended
 * by a newline. Nothing is kept between queries, so an answer holds only for the moment it was
 * asked.
 */
#include "core/navigation/focus_probe.h"

#include "core/navigation/directional_focus.h"
#include "core/navigation/focus_keeper.h"
#include "core/navigation/popup_scope.h"

#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

namespace FocusProbe {

namespace {

// Climbs from the item to its nearest named ancestor, so an unnamed control reports the name of
// what surrounds it; empty when nothing up to the root has a name.
QString namedAround(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->objectName().isEmpty())
            return p->objectName();
    return {};
}

// A pop-up's item answers to the pop-up's name.
bool isNamed(const QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return true;
    const QObject *popup = item->inherits("QQuickPopupItem") ? PopupScope::popupOf(item) : nullptr;
    return popup && popup->objectName() == name;
}

// Every shown item with that name, in the order of the item tree.
void collectShown(QQuickItem *item, const QString &name, QList<QQuickItem *> *found, bool firstOnly)
{
    // isVisible() already includes the parents, so nothing under a hidden item can be shown and
    // the whole branch is skipped. With firstOnly, this test also stops the siblings still waiting
    // in the callers' loops once a match is in.
    if (!item->isVisible() || (firstOnly && !found->isEmpty()))
        return;
    if (isNamed(item, name))
        found->append(item);
    // The search goes on below a match, so an item nested in another of the same name counts
    // separately.
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collectShown(child, name, found, firstOnly);
}

QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    collectShown(item, name, &found, true);
    // value(0) yields null for an empty list.
    return found.value(0);
}

// Whether a person could see the item: it and every parent shown and not fully transparent,
// and some of it inside the window.
bool seenInWindow(QQuickItem *item, QQuickWindow *window)
{
    // Unlike isVisible(), opacity() is the item's own value: a child of a fully transparent parent
    // still reports 1, hence the walk up.
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0.01)
            return false;
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return r.intersects(QRectF(0, 0, window->width(), window->height()));
}

// The first item a person can see whose shown text contains `text` (with `textItemOnly`, the
// first text item itself, not a control that shows it).
QQuickItem *findShowing(QQuickItem *item, QQuickWindow *window, const QString &text, bool textItemOnly = false)
{
    if (!item->isVisible() || item->opacity() <= 0.01)
        return nullptr;
    const QVariant shown = item->property("text");
    // An item without a text property gives an invalid variant and fails the type test. Parents
    // are tested before children, so a button matches before the label inside it unless
    // textItemOnly is set.
    if (shown.typeId() == QMetaType::QString && shown.toString().contains(text) && seenInWindow(item, window)
        && (!textItemOnly || item->inherits("QQuickText")))
        return item;
    // An item outside the window does not end the search, since its children may be drawn inside
    // it.
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findShowing(child, window, text, textItemOnly))
            return found;
    return nullptr;
}

// The first text shown by the item or inside it (a button's label); empty when none.
QString textIn(QQuickItem *item)
{
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        return text.toString();
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        if (const QString found = child->isVisible() ? textIn(child) : QString(); !found.isEmpty())
            return found;
    return {};
}

QByteArray sceneRect(QQuickItem *item, const QRectF &inside = {})
{
    // A null `inside` stands for the whole item. Coordinates are cut to whole numbers, so 10.9
    // becomes 10.
    const QRectF r = item->mapRectToScene(inside.isNull() ? QRectF(0, 0, item->width(), item->height()) : inside);
    return QString::asprintf("%d %d %d %d", int(r.x()), int(r.y()), int(r.width()), int(r.height())).toUtf8();
}

// A text field's box, where its text line is drawn, and what it holds (see the header).
QByteArray fieldReport(QQuickItem *field)
{
    const auto at = [field](int position) {
        QRectF r;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, position));
        return r;
    };
    // Positions count from the field's text area; the cursor's rectangle is in the field's own
    // coordinates: their difference places the line in the field.
    const QRectF cursor = field->property("cursorRectangle").toRectF();
    // With the cursor drawn at x 14 and its position measured at x 4, the shift is 10, so a line
    // starting at 0 is placed at x 10 in the field.
    const QPointF shift = cursor.topLeft() - at(field->property("cursorPosition").toInt()).topLeft();
    const QRectF first = at(0), last = at(field->property("length").toInt());
    // An empty field has the same first and last position, so the width is raised from 0 to 1.
    const QRectF line(first.left() + shift.x(), first.top() + shift.y(), qMax(last.left() - first.left(), 1.0), first.height());
    const auto padding = [field](const char *side) { return field->property(side).toReal(); };
    const QRectF textArea(padding("leftPadding"), padding("topPadding"),
                          field->width() - padding("leftPadding") - padding("rightPadding"),
                          field->height() - padding("topPadding") - padding("bottomPadding"));
    // The text comes last because it may itself contain semicolons: a reader should split at the
    // first three only.
    return sceneRect(field) + ';' + sceneRect(field, textArea) + ';' + sceneRect(field, line) + ';'
           + field->property("text").toString().toUtf8();
}

QByteArray answer(QQuickWindow *window, const QByteArray &line)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    const QByteArray command = words.value(0);
    // Taken from the whole line rather than the second word, so names and texts may contain
    // spaces.
    const QString argument = QString::fromUtf8(line.trimmed().mid(command.size()).trimmed());
    if (command == "focus") {
        QQuickItem *control = DirectionalFocus::focusedControl(window);
        const QString name = control ? namedAround(control) : QString();
        // A focused control with no name around it also answers "none".
        return name.isEmpty() ? QByteArray("none") : name.toUtf8();
    }
    if (command == "focustext") {
        QQuickItem *control = DirectionalFocus::focusedControl(window);
        const QString text = control ? textIn(control) : QString();
        return text.isEmpty() ? QByteArray("none") : text.toUtf8();
    }
    if (command == "focusitem") { // the raw item holding focus, to tell why no control does
        QQuickItem *item = window->activeFocusItem();
        return item ? QByteArray(item->metaObject()->className()) + ' ' + namedAround(item).toUtf8() : QByteArray("none");
    }
    if (command == "page") {
        QQuickItem *page = FocusKeeper::topPage(window);
        return page && !page->objectName().isEmpty() ? page->objectName().toUtf8() : QByteArray("none");
    }
    if (command == "rect") {
        QQuickItem *item = findShown(window->contentItem(), argument);
        // Being visible is enough here: the rectangle may lie outside the window, unlike with
        // "shows".
        return item ? sceneRect(item) : QByteArray("none");
    }
    if (command == "count") {
        QList<QQuickItem *> found;
        collectShown(window->contentItem(), argument, &found, false);
        return QByteArray::number(found.size());
    }
    if (command == "shows") {
        QQuickItem *item = findShowing(window->contentItem(), window, argument);
        return item ? sceneRect(item) : QByteArray("none");
    }
    if (command == "cut") {
        QQuickItem *item = findShowing(window->contentItem(), window, argument, true);
        return !item ? QByteArray("none") : item->property("truncated").toBool() ? QByteArray("yes") : QByteArray("no");
    }
    if (command == "field") {
        QQuickItem *item = findShown(window->contentItem(), argument);
        return item && item->inherits("QQuickTextInput") ? fieldReport(item) : QByteArray("none");
    }
    if (command == "grab")
        return window->grabWindow().save(argument, "PNG") ? "ok" : "failed";
    return "unknown";
}

} // namespace

void startIfAsked(QQuickWindow *window)
{
    const QString name = qEnvironmentVariable("VIREMO_FOCUS_PROBE");
    if (name.isEmpty() || !window)
        return;
    auto *server = new QLocalServer(window);
    // On Unix, a socket file left by a crashed process would make listen() fail.
    QLocalServer::removeServer(name);
    if (!server->listen(name))
        return;
    // Becomes null when the window is destroyed, and queries are then answered "none".
    QPointer<QQuickWindow> target(window);
    QObject::connect(server, &QLocalServer::newConnection, server, [server, target] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, target] {
                // One signal may bring several lines or part of one; an unfinished line stays
                // buffered until its newline arrives.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine();
                    socket->write((target ? answer(target, line) : QByteArray("none")) + '\n');
                }
            });
        }
    });
}

} // namespace FocusProbe
