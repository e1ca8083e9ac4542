#include "core/navigation/app_key_bindings.h"
#include "core/navigation/directional_focus.h"
#include "core/platform/platform_services.h"
#include "quick_test_helpers.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QtTest>

// A scene with a row of three tiles, a tall list below (only part of it visible),
// a text field and a button.
static const char *kScene = R"QML(
import QtQuick
import QtQuick.Controls
Item {
    width: 800; height: 600
    property int clicks: 0
    Row {
        y: 10; x: 10; spacing: 10
        Repeater {
            model: 3
            Rectangle { objectName: "tile" + index; width: 100; height: 60; activeFocusOnTab: true
                        color: activeFocus ? "orange" : "grey" }
        }
    }
    ListView {
        objectName: "list"
        x: 10; y: 100; width: 200; height: 200; clip: true
        model: 40
        cacheBuffer: 200
        delegate: Rectangle { objectName: "row" + index; width: 200; height: 40; activeFocusOnTab: true
                              color: activeFocus ? "orange" : "black" }
    }
    Flickable {
        objectName: "flick"
        x: 650; y: 100; width: 120; height: 150; clip: true
        contentHeight: col.height
        Column {
            id: col
            Repeater {
                model: 20
                Rectangle { objectName: "cell" + index; width: 120; height: 50; activeFocusOnTab: true }
            }
        }
    }
    TextField { objectName: "field"; x: 400; y: 100; width: 200; text: "hello" }
    Button { objectName: "button"; x: 400; y: 200; text: "Go"; onClicked: clicks++ }
}
)QML";

// Five buttons on the left; a list on the right that reuses its delegates and shows
// one of five lots of rows of very different lengths.
static const char *kReusingScene = R"QML(
import QtQuick
Item {
    width: 800; height: 600
    function showLot(n) {
        rows.clear()
        for (let i = 0; i < [60, 3, 25, 1, 40][n]; ++i)
            rows.append({ lot: n })
        list.positionViewAtBeginning()
    }
    Column {
        x: 10; y: 10; spacing: 10
        Repeater {
            model: 5
            Rectangle { objectName: "lot" + index; width: 150; height: 50; activeFocusOnTab: true }
        }
    }
    ListView {
        id: list
        objectName: "list"
        x: 200; y: 10; width: 300; height: 400; clip: true
        reuseItems: true
        keyNavigationEnabled: false // the arrows travel by geometry, as in the screens
        model: ListModel { id: rows }
        delegate: Rectangle {
            objectName: "row" + index
            property int lot: model.lot
            width: 300; height: 40; activeFocusOnTab: true
        }
    }
    Component.onCompleted: showLot(0)
}
)QML";

class TestDirectionalFocus : public QObject
{
    Q_OBJECT
    QQuickView *view = nullptr;

    QQuickItem *item(const char *name) { return view->rootObject()->findChild<QQuickItem *>(name); }
    QString focusedName() const
    {
        QQuickItem *f = view->activeFocusItem();
        while (f && !f->activeFocusOnTab())
            f = f->parentItem();
        return f ? f->objectName() : QString();
    }

    void load(const char *scene)
    {
        delete view;
        view = new QQuickView;
        view->setColor(Qt::black);
        view->engine()->setBaseUrl(QUrl("qrc:/"));
        QQmlComponent c(view->engine());
        c.setData(scene, QUrl("qrc:/scene.qml"));
        auto *root = qobject_cast<QQuickItem *>(c.create());
        QVERIFY2(root, qPrintable(c.errorString()));
        view->setContent(QUrl(), &c, root);
        view->resize(800, 600);
        AppKeyBindings::install(view);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    // Every item a list still holds at a place it no longer shows: pooled rows.
    int pooledRows(QQuickItem *list)
    {
        int n = 0;
        const auto children = list->property("contentItem").value<QQuickItem *>()->childItems();
        for (QQuickItem *c : children)
            n += c->objectName() == QLatin1String("row-1");
        return n;
    }

    static QQuickItem *firstRowOf(QQuickItem *list)
    {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 0));
        return row;
    }

private slots:
    void init()
    {
        load(kScene);
        if (QTest::currentTestFunction() != QByteArray("rowsOfAReusingListAreReachedOnlyWhileShown"))
            findItemByName(view->contentItem(), "tile0")->forceActiveFocus();
    }
    void cleanup() { delete view; view = nullptr; }

    void arrowsMoveByGeometry()
    {
        QCOMPARE(focusedName(), QString("tile0"));
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(focusedName(), QString("tile1"));
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(focusedName(), QString("tile2"));
        QTest::keyClick(view, Qt::Key_Up); // edge: stays
        QCOMPARE(focusedName(), QString("tile2"));
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClick(view, Qt::Key_Left);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focusedName(), QString("row0"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(focusedName(), QString("tile0"));
    }

    void downThroughListScrollsIt()
    {
        findItemByName(view->contentItem(), "row0")->forceActiveFocus();
        auto *list = findItemByName(view->contentItem(), "list");
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focusedName(), QString("row8"));
        QQuickItem *row = findItemByName(view->contentItem(), "row8");
        auto inside = [](QQuickItem *item, QQuickItem *viewport) {
            const QRectF r = item->mapRectToItem(viewport, QRectF(0, 0, item->width(), item->height()));
            return r.top() >= -0.5 && r.bottom() <= viewport->height() + 0.5;
        };
        QTRY_VERIFY(inside(row, list));

        // A plain Flickable does not follow focus by itself: the directional move scrolls it.
        auto *flick = findItemByName(view->contentItem(), "flick");
        findItemByName(view->contentItem(), "cell0")->forceActiveFocus();
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focusedName(), QString("cell6"));
        QVERIFY(flick->property("contentY").toDouble() > 0);
        QVERIFY(inside(findItemByName(view->contentItem(), "cell6"), flick));
    }

    void textFieldKeepsItsArrowsAndEnterActivatesButton()
    {
        auto *field = findItemByName(view->contentItem(), "field");
        field->forceActiveFocus();
        field->setProperty("cursorPosition", 5);
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(field->property("cursorPosition").toInt(), 4);
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(view, Qt::Key_Down); // text fields are ignored by the bindings
        QVERIFY(field->hasActiveFocus());

        findItemByName(view->contentItem(), "button")->forceActiveFocus();
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->rootObject()->property("clicks").toInt(), 1);
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(view->rootObject()->property("clicks").toInt(), 2);
        // Held down: the auto-repeats do nothing.
        QTest::keyPress(view, Qt::Key_Return);
        for (int i = 0; i < 4; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(view, &repeat);
        }
        QTest::keyRelease(view, Qt::Key_Return);
        QCOMPARE(view->rootObject()->property("clicks").toInt(), 3);
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(focusedName(), QString("field"));
    }

    // The list puts rows back in its reuse pool when its lot shrinks; they stay in the
    // scene at their old places. Arrows must reach only the rows of the lot shown now, and
    // coming from outside, only rows inside the list's viewport.
    void rowsOfAReusingListAreReachedOnlyWhileShown()
    {
        load(kReusingScene);
        QQuickItem *list = findItemByName(view->contentItem(), "list");
        auto checkFocusedRow = [&](int lot, const char *where) {
            QQuickItem *row = view->activeFocusItem();
            QVERIFY2(row && row->objectName().startsWith("row"), where);
            const int index = row->objectName().mid(3).toInt();
            QVERIFY2(index >= 0 && index < list->property("count").toInt(), qPrintable(row->objectName()));
            QCOMPARE(row->property("lot").toInt(), lot);
            QVERIFY(row->isVisible() && row->isEnabled());
        };
        auto insideViewport = [&](QQuickItem *row) {
            const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
            return r.bottom() > 0 && r.top() < list->height();
        };
        const QList<int> lengths = {60, 3, 25, 1, 40};
        const int sequence[] = {1, 2, 0, 3, 4, 1, 2, 3};
        int before = 0;
        QQuickItem *lastRow = nullptr;
        for (const int lot : sequence) {
            QMetaObject::invokeMethod(view->rootObject(), "showLot", Q_ARG(QVariant, lot));
            // Before the list has laid the new lot out, its old rows are gone already.
            findItemByName(view->contentItem(), "lot0")->forceActiveFocus();
            QTest::keyClick(view, Qt::Key_Right);
            QVERIFY(view->activeFocusItem()->objectName() != QLatin1String("row-1"));
            QTRY_COMPARE(list->property("count").toInt(), lengths[lot]);
            QTRY_VERIFY(firstRowOf(list) && firstRowOf(list)->property("lot").toInt() == lot);
            if (lengths[lot] < lengths[before])
                QVERIFY2(pooledRows(list) > 0, "the pool is in use"); // stale rows sit in the scene
            before = lot;
            // From every button on the left, Right lands on a shown row of this lot.
            for (int b = 0; b < 5; ++b) {
                findItemByName(view->contentItem(), QString("lot%1").arg(b))->forceActiveFocus();
                QTest::keyClick(view, Qt::Key_Right);
                checkFocusedRow(lot, "right from the buttons");
                QVERIFY(insideViewport(view->activeFocusItem()));
            }
            // Down to the end of the lot, past it, then back up: only rows of this lot.
            findItemByName(view->contentItem(), "lot0")->forceActiveFocus();
            QTest::keyClick(view, Qt::Key_Right);
            QCOMPARE(view->activeFocusItem()->objectName(), QString("row0"));
            const int count = list->property("count").toInt();
            for (int i = 1; i < count; ++i) {
                QTest::keyClick(view, Qt::Key_Down);
                checkFocusedRow(lot, "down the list");
            }
            QCOMPARE(view->activeFocusItem()->objectName(), QString("row%1").arg(count - 1));
            QTRY_VERIFY(insideViewport(view->activeFocusItem()));
            // Below the last row lie only stale rows (and, further down, a button).
            QTest::keyClick(view, Qt::Key_Down);
            QVERIFY(!view->activeFocusItem()->objectName().startsWith("row")
                    || view->activeFocusItem()->objectName() == QString("row%1").arg(count - 1));
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, lastRow), Q_ARG(int, count - 1));
            lastRow->forceActiveFocus();
            for (int i = count - 2; i >= 0; --i) {
                QTest::keyClick(view, Qt::Key_Up);
                checkFocusedRow(lot, "up the list");
                if (view->activeFocusItem()->objectName() != QString("row%1").arg(i)) {
                    qWarning() << "lot" << lot << "contentY" << list->property("contentY");
                    for (QQuickItem *c : list->property("contentItem").value<QQuickItem *>()->childItems())
                    {
                        int idx = -2; QQuickItem *at = nullptr;
                        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, idx), Q_ARG(qreal, c->x() + c->width() / 2), Q_ARG(qreal, c->y() + c->height() / 2));
                        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, at), Q_ARG(int, idx));
                        qWarning() << c->objectName() << c->y() << c->isVisible() << idx << (at == c) << c->isEnabled() << c->opacity();
                    }
                }
                QCOMPARE(view->activeFocusItem()->objectName(), QString("row%1").arg(i));
            }
            QCOMPARE(view->activeFocusItem()->objectName(), QString("row0"));
            QTRY_VERIFY(insideViewport(view->activeFocusItem()));
        }
    }
};

QTEST_MAIN(TestDirectionalFocus)
#include "tst_directional_focus.moc"
