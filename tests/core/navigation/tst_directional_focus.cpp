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

// Five buttons on the left; on the right a list or a table that reuses its delegates and
// shows one of five lots of rows of very different lengths. VIEW stands for the view type.
static const char *kReusingScene = R"QML(
import QtQuick
Item {
    width: 800; height: 600
    readonly property bool isTable: list instanceof TableView
    function showLot(n) {
        rows.clear()
        for (let i = 0; i < [60, 3, 25, 1, 40][n]; ++i)
            rows.append({ lot: n })
        if (isTable)
            list.contentY = 0
        else
            list.positionViewAtBeginning()
    }
    // The row the view holds now for model row i.
    function rowItem(i) { return isTable ? list.itemAtCell(Qt.point(0, i)) : list.itemAtIndex(i) }
    function rowCount() { return rows.count }
    // Delegates still in the scene that the view does not hold: pooled or let go.
    function staleRows() {
        let n = 0
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const c = list.contentItem.children[i]
            if (c.objectName.startsWith("row") && rowItem(c.rowIndex) !== c)
                ++n
        }
        return n
    }
    Column {
        x: 10; y: 10; spacing: 10
        Repeater {
            model: 5
            Rectangle { objectName: "lot" + index; width: 150; height: 50; activeFocusOnTab: true }
        }
    }
    VIEW {
        id: list
        objectName: "list"
        x: 200; y: 10; width: 300; height: 400; clip: true
        reuseItems: true
        model: ListModel { id: rows }
        delegate: Rectangle {
            objectName: "row" + index
            readonly property int rowIndex: index
            property int lot: model.lot
            implicitWidth: 300; implicitHeight: 40
            width: 300; height: 40; activeFocusOnTab: true
        }
        KEYS
    }
    Component.onCompleted: showLot(0)
}
)QML";

// A short list (two rows at the top) beside a button low on the screen; far to the left, level
// with the button, another control; to the right, two text fields over a button.
static const char *kBesideScene = R"QML(
import QtQuick
import QtQuick.Controls
Item {
    width: 800; height: 600
    Rectangle { objectName: "far"; x: 0; y: 430; width: 80; height: 60; activeFocusOnTab: true }
    ListView {
        x: 100; y: 0; width: 200; height: 600
        model: 2
        delegate: Rectangle { required property int index; objectName: "short" + index; width: 200; height: 50; activeFocusOnTab: true }
    }
    Rectangle { objectName: "button"; x: 320; y: 450; width: 40; height: 40; activeFocusOnTab: true }
    TextField { objectName: "field"; x: 500; y: 455; width: 200; height: 40; text: "hello" }
    TextField { objectName: "otherField"; x: 500; y: 500; width: 200; height: 40 }
    Button { objectName: "below"; x: 500; y: 550; height: 40; text: "Go" }
}
)QML";

// A grid that keeps a 10 px margin around its tiles (its clip lies there), with a button to its
// left; each tile draws a 6 px glow around itself while focused.
static const char *kMarginScene = R"QML(
import QtQuick
Item {
    width: 800; height: 600
    Rectangle { objectName: "start"; x: 10; y: 10; width: 100; height: 40; activeFocusOnTab: true }
    GridView {
        objectName: "grid"
        x: 200; y: 10; width: 200; height: 300; clip: true
        topMargin: 10; bottomMargin: 10; leftMargin: 10; rightMargin: 10
        cellWidth: 90; cellHeight: 110
        model: 40
        keyNavigationEnabled: false
        delegate: Rectangle {
            objectName: "tile" + index
            width: 80; height: 100; activeFocusOnTab: true
            Rectangle { objectName: "glow"; anchors.fill: parent; anchors.margins: -6; visible: parent.activeFocus; color: "transparent"; border.width: 6 }
        }
    }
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
        QVERIFY(showScene(view, scene));
    }

    QVariant call(const char *function, const QVariant &arg = {})
    {
        QVariant result;
        if (arg.isValid())
            QMetaObject::invokeMethod(view->rootObject(), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arg));
        else
            QMetaObject::invokeMethod(view->rootObject(), function, Q_RETURN_ARG(QVariant, result));
        return result;
    }
    QQuickItem *rowItem(int i) { return call("rowItem", i).value<QQuickItem *>(); }

private slots:
    void init()
    {
        load(kScene);
        if (QTest::currentTestFunction() != QByteArray("rowsOfAReusingViewAreReachedOnlyWhileShown"))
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

    // Scrolling to a focused tile keeps the grid's margin beside it: the first column's tile and
    // its glow are drawn whole, on the way in and after the grid scrolled away and back.
    void scrollKeepsTheViewsMarginAroundTheFocusedTile()
    {
        load(kMarginScene);
        findItemByName(view->contentItem(), "start")->forceActiveFocus();
        QQuickItem *grid = findItemByName(view->contentItem(), "grid");
        // Where tile0's glow lies in the grid's viewport, when not whole inside it; empty when it is.
        const auto glowOutside = [&]() -> QString {
            QQuickItem *tile = findItemByName(grid, "tile0");
            QQuickItem *glow = tile ? findItemByName(tile, "glow") : nullptr;
            if (!glow || !glow->isVisible())
                return QStringLiteral("no glow");
            const QRectF r = glow->mapRectToItem(grid, QRectF(0, 0, glow->width(), glow->height()));
            if (r.left() >= 0 && r.top() >= 0 && r.right() <= grid->width() && r.bottom() <= grid->height())
                return {};
            return QStringLiteral("glow at %1,%2 (contentX %3, contentY %4)")
                .arg(r.left()).arg(r.top()).arg(grid->property("contentX").toReal()).arg(grid->property("contentY").toReal());
        };
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(focusedName(), QString("tile0"));
        QCOMPARE(glowOutside(), QString());
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focusedName(), QString("tile12"));
        QVERIFY(grid->property("contentY").toReal() > 100);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(focusedName(), QString("tile0"));
        QCOMPARE(glowOutside(), QString());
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

    // The list beside the button stands in line with it even below its last row: Left goes to
    // its nearest row, not to the control level with the button far beyond it. Up goes to what
    // lies more above than aside (the row), not to that control barely higher.
    void listBesideIsNearerThanAControlLevelWithTheButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left") << int(Qt::Key_Left) << "short1";
        QTest::newRow("up") << int(Qt::Key_Up) << "short1";
    }
    void listBesideIsNearerThanAControlLevelWithTheButton()
    {
        QFETCH(int, key);
        QFETCH(QString, expected);
        load(kBesideScene);
        findItemByName(view->contentItem(), "button")->forceActiveFocus();
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(focusedName(), expected);
    }

    // Escape in a text field leaves the field for the control below, over the next field of the
    // form (not for the screen's Back).
    void escapeLeavesATextField()
    {
        load(kBesideScene);
        findItemByName(view->contentItem(), "field")->forceActiveFocus();
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(focusedName(), QString("below"));
    }

    void rowsOfAReusingViewAreReachedOnlyWhileShown_data()
    {
        QTest::addColumn<QString>("viewType");
        QTest::newRow("list") << "ListView";
        QTest::newRow("table") << "TableView";
    }

    // The view puts rows back in its reuse pool when its lot shrinks, and lets rows go as
    // they scroll away; they stay in the scene at their old places. Arrows must reach only
    // rows of the lot shown now that the view holds, and coming from outside, only rows
    // inside its viewport.
    void rowsOfAReusingViewAreReachedOnlyWhileShown()
    {
        QFETCH(QString, viewType);
        const QByteArray scene = QByteArray(kReusingScene)
                                     .replace("VIEW", viewType.toLatin1())
                                     .replace("KEYS", viewType == "ListView" ? "keyNavigationEnabled: false" : "");
        load(scene.constData());
        QQuickItem *list = findItemByName(view->contentItem(), "list");
        QVERIFY(list);
        auto checkFocusedRow = [&](int lot, const char *where) {
            QQuickItem *row = view->activeFocusItem();
            QVERIFY2(row && row->objectName().startsWith("row"), where);
            const int index = row->property("rowIndex").toInt();
            QVERIFY2(index >= 0 && index < call("rowCount").toInt() && rowItem(index) == row, qPrintable(row->objectName()));
            QCOMPARE(row->property("lot").toInt(), lot);
            QVERIFY(row->isVisible() && row->isEnabled());
        };
        auto focusedIndex = [&] { return view->activeFocusItem()->property("rowIndex").toInt(); };
        auto insideViewport = [&](QQuickItem *row) {
            const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
            return r.bottom() > 0 && r.top() < list->height();
        };
        const QList<int> lengths = {60, 3, 25, 1, 40};
        const int sequence[] = {1, 2, 0, 3, 4, 1, 2, 3};
        int before = 0;
        for (const int lot : sequence) {
            QMetaObject::invokeMethod(view->rootObject(), "showLot", Q_ARG(QVariant, lot));
            // Before the view has laid the new lot out, its old rows are gone already.
            findItemByName(view->contentItem(), "lot0")->forceActiveFocus();
            QTest::keyClick(view, Qt::Key_Right);
            QVERIFY(!view->activeFocusItem()->objectName().startsWith("row")
                    || view->activeFocusItem()->property("lot").toInt() == lot);
            QTRY_VERIFY(rowItem(0) && rowItem(0)->property("lot").toInt() == lot);
            // (A table rebuilds at once and drops its old cells; a list keeps them.)
            if (lengths[lot] < lengths[before] && viewType == "ListView")
                QVERIFY2(call("staleRows").toInt() > 0, "the pool is in use"); // stale rows sit in the scene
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
            QCOMPARE(focusedIndex(), 0);
            const int count = lengths[lot];
            for (int i = 1; i < count; ++i) {
                QTest::keyClick(view, Qt::Key_Down);
                checkFocusedRow(lot, "down the list");
                QCOMPARE(focusedIndex(), i);
            }
            QTRY_VERIFY(insideViewport(view->activeFocusItem()));
            if (count > 20) // rows scrolled away wait in the pool, in the scene
                QVERIFY2(call("staleRows").toInt() > 0, "the pool is in use");
            // Below the last row lie only stale rows (and, further down, a button).
            QTest::keyClick(view, Qt::Key_Down);
            QVERIFY(!view->activeFocusItem()->objectName().startsWith("row") || focusedIndex() == count - 1);
            QQuickItem *last = rowItem(count - 1);
            QVERIFY(last);
            last->forceActiveFocus();
            for (int i = count - 2; i >= 0; --i) {
                QTest::keyClick(view, Qt::Key_Up);
                checkFocusedRow(lot, "up the list");
                QCOMPARE(focusedIndex(), i);
            }
            QTRY_VERIFY(insideViewport(view->activeFocusItem()));
        }
    }
};

QTEST_MAIN(TestDirectionalFocus)
#include "tst_directional_focus.moc"
