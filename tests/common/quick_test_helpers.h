#pragma once
// Helpers for tests that drive a real Qt Quick window.
#include "core/navigation/app_key_bindings.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <functional>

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

// The page on top of the root view's navigator stack.
inline QQuickItem *topPageOf(const QQuickView *view)
{
    auto *stack = view->rootObject() ? view->rootObject()->findChild<QQuickItem *>("navigatorStack") : nullptr;
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

// The page named `objectName` when it is on top of the root view's stack, else null.
inline QQuickItem *topPageNamed(const QQuickView *view, QLatin1String objectName)
{
    QQuickItem *p = topPageOf(view);
    return p && p->objectName() == objectName ? p : nullptr;
}

// The object name of the focused item, or of its nearest named ancestor; empty when none.
inline QString focusedNameIn(const QQuickWindow *window)
{
    for (QQuickItem *f = window->activeFocusItem(); f; f = f->parentItem())
        if (!f->objectName().isEmpty())
            return f->objectName();
    return QString();
}

// Reaches the control named `target` by arrow keys, as a remote user does: presses the key
// `keyFrom` chooses for the control focused now, at most `presses` times. False when focus never
// gets there; `path` then holds the controls focus went through.
inline bool arrowsReach(QQuickWindow *window, const QString &target, const std::function<Qt::Key(const QString &focused)> &keyFrom,
                        int presses = 12, QStringList *path = nullptr)
{
    for (int i = 0; i < presses && focusedNameIn(window) != target; ++i) {
        // A person's next press comes after the window has drawn the last one: what it changed
        // (a button shown, a column laid out again) is in place.
        QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
        window->update();
        drawn.wait(1000);
        const QString focused = focusedNameIn(window);
        if (path)
            path->append(focused.isEmpty() ? QStringLiteral("(none)") : focused);
        QTest::keyClick(window, keyFrom(focused));
    }
    return focusedNameIn(window) == target;
}
inline bool arrowsReach(QQuickWindow *window, const QString &target, Qt::Key key, int presses = 12, QStringList *path = nullptr)
{
    return arrowsReach(window, target, [key](const QString &) { return key; }, presses, path);
}

// The notice a person sees in the window now (the notice bar shown and not faded out, inside
// the window): its text, or empty when none is on screen.
inline QString noticeTextIn(const QQuickWindow *window)
{
    QQuickItem *bar = findItemByName(window->contentItem(), QStringLiteral("snackBar"));
    QQuickItem *label = bar ? findItemByName(bar, QStringLiteral("snackBarText")) : nullptr;
    if (!label || label->window() != window)
        return {};
    for (QQuickItem *p = label; p; p = p->parentItem())
        if (!p->isVisible() || p->opacity() <= 0.01)
            return {};
    const QRectF r = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    return r.intersects(QRectF(0, 0, window->width(), window->height())) ? label->property("text").toString() : QString();
}
// The colour the notice bar is drawn in (invalid when there is no bar in the window).
inline QColor noticeColourIn(const QQuickWindow *window)
{
    QQuickItem *bar = findItemByName(window->contentItem(), QStringLiteral("snackBar"));
    return bar ? bar->property("color").value<QColor>() : QColor();
}

// Share of clearly non-black pixels in a region of a grabbed window (every 4th pixel
// each way): tells a drawn video picture from an empty surface.
inline double litShare(const QImage &img, const QRect &r)
{
    const auto isDark = [](QRgb c) { return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24; };
    int lit = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); y += 4)
        for (int x = r.left(); x <= r.right(); x += 4) {
            ++all;
            if (!isDark(img.pixel(x, y)))
                ++lit;
        }
    return all ? double(lit) / all : 0;
}

// Waits until at least half of the middle of `item` (its central half each way) shows a
// picture in `window`; `share` gets the last share seen.
inline bool waitForLitMiddle(QQuickWindow *window, QQuickItem *item, double *share, int timeoutMs)
{
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect middle = r.toRect().adjusted(int(r.width() / 4), int(r.height() / 4), -int(r.width() / 4), -int(r.height() / 4));
    QElapsedTimer clock;
    clock.start();
    while ((*share = litShare(window->grabWindow(), middle)) <= 0.5) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// Shows the QML text `scene` as the content of `view` (800x600, the app's key bindings
// installed) and waits until it is on screen. Null, with the reason in the log, when the
// scene does not load or never shows.
inline QQuickItem *showScene(QQuickView *view, const QByteArray &scene)
{
    view->engine()->setBaseUrl(QUrl(QStringLiteral("qrc:/")));
    QQmlComponent c(view->engine());
    c.setData(scene, QUrl(QStringLiteral("qrc:/scene.qml")));
    auto *root = qobject_cast<QQuickItem *>(c.create());
    if (!root) {
        qWarning().noquote() << c.errorString();
        return nullptr;
    }
    view->setContent(QUrl(), &c, root);
    view->resize(800, 600);
    AppKeyBindings::install(view);
    view->show();
    return QTest::qWaitForWindowExposed(view) ? root : nullptr;
}
