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

private slots:
    void init()
    {
        view = new QQuickView;
        view->setColor(Qt::black);
        view->engine()->setBaseUrl(QUrl("qrc:/"));
        QQmlComponent c(view->engine());
        c.setData(kScene, QUrl("qrc:/scene.qml"));
        auto *root = qobject_cast<QQuickItem *>(c.create());
        QVERIFY2(root, qPrintable(c.errorString()));
        view->setContent(QUrl(), &c, root);
        view->resize(800, 600);
        AppKeyBindings::install(view);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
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
};

QTEST_MAIN(TestDirectionalFocus)
#include "tst_directional_focus.moc"
