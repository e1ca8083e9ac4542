// Focus that loses its control comes back on its own, on the offscreen platform with the app's
// key bindings (which bring the keeper): a closed pop-up gives focus back to the control that
// opened it, a page back on top gets its last focused control, a rebuilt list keeps the row of
// the same address (or the first row), a layout switch lands on the same logical control (and
// back, on the control held before the switch), a page pushed on top takes focus from the page
// below, and a page that is its own focus target keeps it.
#include "core/navigation/focus_keeper.h"
#include "quick_test_helpers.h"

#include <QtTest>

namespace {
const char *kScene = R"QML(
import QtQuick
import QtQuick.Controls
Item {
    id: root
    width: 800; height: 600
    property bool wide: true
    property var keys: ["a", "b", "c", "d"]
    Component {
        id: second
        Item {
            objectName: "secondPage"
            Button { objectName: "plain"; x: 10; y: 10; text: "Plain" }
            Button { objectName: "asking"; x: 10; y: 200; text: "Asking"; property bool autofocus: true }
        }
    }
    Component {
        id: viewer
        FocusScope { // a full-screen viewer: the page answers the keys itself
            objectName: "viewerPage"
            property bool holdsFocus: true
            Button { objectName: "viewerBack"; x: 10; y: 10; text: "Back" }
            Component.onCompleted: forceActiveFocus()
        }
    }
    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        focus: true
        initialItem: FocusScope {
            objectName: "firstPage"
            Item {
                objectName: "wideLayout"
                anchors.fill: parent
                visible: root.wide
                Button { objectName: "opener"; x: 10; y: 10; text: "Open"; onClicked: dialog.open() }
                Button { objectName: "same"; x: 200; y: 10; text: "Same" }
                ListView {
                    id: list
                    objectName: "list"
                    x: 10; y: 80; width: 300; height: 400
                    model: root.keys
                    delegate: Button {
                        required property string modelData
                        objectName: "row_" + modelData
                        property string focusKey: modelData
                        width: 300; height: 40
                        text: modelData
                    }
                }
            }
            Item {
                objectName: "narrowLayout"
                anchors.fill: parent
                visible: !root.wide
                Button { objectName: "same"; x: 400; y: 300; text: "Same" }
                Button { objectName: "other"; x: 10; y: 10; text: "Other" }
            }
        }
    }
    Dialog {
        id: dialog
        objectName: "dialog"
        x: 200; y: 150; width: 300
        modal: true; focus: true
        footer: Row { Button { objectName: "dialogOk"; text: "OK"; focus: true; onClicked: dialog.reject() } }
    }
    function pushSecond() { stack.push(second, {}, StackView.Immediate) }
    function popSecond() { stack.pop(StackView.Immediate) }
    function pushViewer() { stack.push(viewer, {}, StackView.Immediate) }
}
)QML";
} // namespace

class TestFocusKeeper : public QObject
{
    Q_OBJECT
    QQuickView *view = nullptr;

    QQuickItem *item(const QString &name) { return findItemByName(view->contentItem(), name); }
    QString focusedName() const
    {
        QQuickItem *f = view->activeFocusItem();
        while (f && !f->activeFocusOnTab())
            f = f->parentItem();
        return f ? f->objectName() : QString();
    }
    QQuickItem *focusedItem() const
    {
        QQuickItem *f = view->activeFocusItem();
        while (f && !f->activeFocusOnTab())
            f = f->parentItem();
        return f;
    }
    void call(const char *method) { QMetaObject::invokeMethod(view->rootObject(), method); }

private slots:
    void init()
    {
        view = new QQuickView;
        QVERIFY(showScene(view, kScene));
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view));
    }
    void cleanup()
    {
        delete view;
        view = nullptr;
    }

    void closedPopupGivesFocusBackToItsOpener()
    {
        item("opener")->forceActiveFocus();
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QString("dialogOk"));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(focusedName(), QString("opener"));
        // Closed by its own button too.
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QString("dialogOk"));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(focusedName(), QString("opener"));
    }

    void pagePushedTakesFocusAndPageBackOnTopRestoresIt()
    {
        item("same")->forceActiveFocus();
        call("pushSecond");
        // The page on top takes focus, on its control that asks for it.
        QTRY_COMPARE(focusedName(), QString("asking"));
        item("plain")->forceActiveFocus();
        call("popSecond");
        QTRY_COMPARE(focusedName(), QString("same"));
        QCOMPARE(focusedItem()->parentItem()->objectName(), QString("wideLayout"));
    }

    void rebuiltListKeepsTheSameEntryOrTheFirstRow()
    {
        item("row_c")->forceActiveFocus();
        view->rootObject()->setProperty("keys", QStringList{"x", "c", "y"});
        QTRY_COMPARE(focusedName(), QString("row_c"));
        QVERIFY(focusedItem()->isVisible());
        view->rootObject()->setProperty("keys", QStringList{"p", "q"});
        QTRY_COMPARE(focusedName(), QString("row_p"));
    }

    // The list row hid with its layout and focus went to the other layout's control; back in the
    // first layout, focus returns to the row (not to the first control, top left).
    void aControlGoneWithItsLayoutHandsFocusBackToTheOneBefore()
    {
        item("row_b")->forceActiveFocus();
        view->rootObject()->setProperty("wide", false);
        QTRY_COMPARE(focusedName(), QString("other"));
        view->rootObject()->setProperty("wide", true);
        QTRY_COMPARE(focusedName(), QString("row_b"));
        QVERIFY(focusedItem()->isVisible());
    }

    // A page that is its own focus target keeps the focus it took: its back button is not
    // focused for it (OK there would leave the page).
    void pageHoldingFocusKeepsIt()
    {
        item("same")->forceActiveFocus();
        call("pushViewer");
        QQuickItem *page = item("viewerPage");
        QTRY_VERIFY(page && page->hasActiveFocus());
        QVERIFY(!FocusKeeper::of(view)->restoreNow());
        QCOMPARE(view->activeFocusItem(), page);
        call("popSecond");
        QTRY_COMPARE(focusedName(), QString("same"));
    }

    void layoutSwitchLandsOnTheSameLogicalControl()
    {
        auto focusedIn = [&](const char *layout) {
            QQuickItem *f = focusedItem();
            return f && f->objectName() == "same" && f->isVisible() && f->parentItem()->objectName() == layout;
        };
        item("same")->forceActiveFocus();
        QVERIFY(focusedIn("wideLayout"));
        view->rootObject()->setProperty("wide", false);
        QTRY_VERIFY(focusedIn("narrowLayout"));
        view->rootObject()->setProperty("wide", true);
        QTRY_VERIFY(focusedIn("wideLayout"));
    }
};

QTEST_MAIN(TestFocusKeeper)
#include "tst_focus_keeper.moc"
