// Keys inside Qt Quick Controls pop-ups on the offscreen platform: a pop-up swallows in
// its own item every key its controls leave, so the app-wide bindings must act there.
// Arrows move between the pop-up's own controls (never to what lies behind), Enter
// activates, Back closes the pop-up (or lets it answer) and never the screen under it,
// text fields keep their arrows, and focus left behind a modal pop-up gets no key.
#include "core/navigation/app_key_bindings.h"
#include "core/navigation/navigator.h"
#include "core/navigation/popup_scope.h"
#include "quick_test_helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QtTest>

namespace {
const char *kScene = R"QML(
import QtQuick
import QtQuick.Controls
Item {
    width: 800; height: 600
    property int clicks: 0
    property int behindClicks: 0
    property int backAnswers: 0
    property int rejects: 0
    Button { objectName: "behind"; x: 10; y: 10; text: "Behind"; onClicked: behindClicks++ }
    Button { objectName: "behindRight"; x: 680; y: 160; text: "Right"; onClicked: behindClicks++ }
    Button { objectName: "behindBelow"; x: 300; y: 520; text: "Below"; onClicked: behindClicks++ }
    Popup {
        objectName: "plain"
        x: 200; y: 150; width: 400; height: 300
        modal: true; focus: true
        closePolicy: Popup.NoAutoClose
        Column {
            spacing: 10
            Row {
                spacing: 10
                Button { objectName: "yes"; text: "Sí"; focus: true; onClicked: clicks++ }
                Button { objectName: "no"; text: "No"; onClicked: clicks += 10 }
            }
            TextField { objectName: "field"; width: 200; text: "hola" }
        }
    }
    Popup {
        objectName: "refusing"
        x: 200; y: 150; width: 400; height: 300
        modal: true; focus: true
        closePolicy: Popup.NoAutoClose
        contentItem: FocusScope {
            Keys.onEscapePressed: (event) => { backAnswers++; event.accepted = true }
            Rectangle { objectName: "only"; width: 100; height: 40; activeFocusOnTab: true }
        }
    }
    Dialog {
        objectName: "dialog"
        x: 200; y: 150; width: 400
        modal: true; focus: true
        closePolicy: Popup.NoAutoClose
        title: "Dialog"
        onRejected: rejects++
        contentItem: Text { text: "?" }
        footer: Row {
            spacing: 10
            Button { objectName: "dialogOk"; text: "OK"; onClicked: clicks += 100 }
            Button { objectName: "dialogCancel"; text: "Cancelar"; onClicked: clicks += 1000 }
        }
    }
}
)QML";
} // namespace

class TestPopupKeyScope : public QObject
{
    Q_OBJECT
    QQuickView *view = nullptr;
    Navigator *nav = Navigator::navigatorKey();

    QQuickItem *item(const QString &name) { return findItemByName(view->contentItem(), name); }
    QObject *popup(const char *name) { return view->rootObject()->findChild<QObject *>(name); }
    int prop(const char *name) { return view->rootObject()->property(name).toInt(); }
    QString focusedName() const
    {
        QQuickItem *f = view->activeFocusItem();
        while (f && !f->activeFocusOnTab())
            f = f->parentItem();
        return f ? f->objectName() : QString();
    }
    void key(int k) { QTest::keyClick(view, Qt::Key(k)); }
    // A key press delivered to the window at once, without letting the event loop run first.
    void sendAtOnce(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
    }
    void open(const char *name)
    {
        QMetaObject::invokeMethod(popup(name), "open");
        QTRY_VERIFY(popup(name)->property("opened").toBool());
    }

private slots:
    void init()
    {
        view = new QQuickView;
        QVERIFY(showScene(view, kScene));
        item("behind")->forceActiveFocus();
        // A screen over another: Back with nothing open would close it.
        while (nav->depth() < 2)
            nav->push(QUrl("qrc:/screen.qml"));
    }
    void cleanup()
    {
        delete view;
        view = nullptr;
    }

    void arrowsStayAmongThePopupsControls()
    {
        open("plain");
        QTRY_COMPARE(focusedName(), QString("yes"));
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), QString("no"));
        key(Qt::Key_Right); // the pop-up's edge: the button behind it to the right is out of reach
        QCOMPARE(focusedName(), QString("no"));
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("no"));
        key(Qt::Key_Left);
        QCOMPARE(focusedName(), QString("yes"));
        key(Qt::Key_Return);
        QCOMPARE(prop("clicks"), 1);
        key(Qt::Key_Right);
        key(Qt::Key_Enter);
        QCOMPARE(prop("clicks"), 11);
        QCOMPARE(prop("behindClicks"), 0);
        // Down into the text field, whose arrows move its caret.
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("field"));
        QQuickItem *field = item("field");
        field->setProperty("cursorPosition", 4);
        key(Qt::Key_Left);
        QCOMPARE(field->property("cursorPosition").toInt(), 3);
        QVERIFY(field->hasActiveFocus());
        key(Qt::Key_Down); // below the field lies only what is behind the pop-up
        QVERIFY(field->hasActiveFocus());
        QVERIFY(popup("plain")->property("visible").toBool());
    }

    void backClosesThePopupNotTheScreen()
    {
        open("plain");
        key(Qt::Key_Escape);
        QTRY_VERIFY(!popup("plain")->property("visible").toBool());
        QCOMPARE(nav->depth(), 2);
        // With nothing open, Back is the screen's again.
        item("behind")->forceActiveFocus();
        key(Qt::Key_Escape);
        QCOMPARE(nav->depth(), 1);
    }

    void aPopupMayAnswerBackItself()
    {
        open("refusing");
        // Focus sits on the pop-up itself, outside its content: the content still hears Back.
        QVERIFY(PopupScope::popupItemOf(view->activeFocusItem()));
        key(Qt::Key_Escape);
        QCOMPARE(prop("backAnswers"), 1);
        QVERIFY(popup("refusing")->property("visible").toBool());
        QCOMPARE(nav->depth(), 2);
        key(Qt::Key_Down); // the first control of the pop-up
        QCOMPARE(focusedName(), QString("only"));
        key(Qt::Key_Escape);
        QCOMPARE(prop("backAnswers"), 2);
        QVERIFY(popup("refusing")->property("visible").toBool());
        QMetaObject::invokeMethod(popup("refusing"), "close");
    }

    void dialogFooterButtonsAndBackRejects()
    {
        open("dialog");
        item("dialogOk")->forceActiveFocus();
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), QString("dialogCancel"));
        key(Qt::Key_Left);
        QCOMPARE(focusedName(), QString("dialogOk"));
        key(Qt::Key_Return);
        QCOMPARE(prop("clicks"), 100);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!popup("dialog")->property("visible").toBool());
        QCOMPARE(prop("rejects"), 1);
        QCOMPARE(nav->depth(), 2);
    }

    void focusLeftBehindAModalPopupGetsNoKey()
    {
        open("plain");
        QTRY_COMPARE(focusedName(), QString("yes"));
        // Something behind takes focus while the pop-up is open (a deferred focus request).
        // Keys that come before focus is brought back (sent at once, no event loop turn
        // between) are dropped, never delivered behind.
        item("behind")->forceActiveFocus();
        QCOMPARE(focusedName(), QString("behind"));
        sendAtOnce(Qt::Key_Return);
        sendAtOnce(Qt::Key_Space);
        QCOMPARE(prop("behindClicks"), 0);
        QCOMPARE(prop("clicks"), 0);
        // An arrow brings focus into the pop-up, at its first control.
        sendAtOnce(Qt::Key_Right);
        QCOMPARE(focusedName(), QString("yes"));
        // Left alone, focus comes back into the pop-up by itself, on the control it held there.
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), QString("no"));
        item("behind")->forceActiveFocus();
        QTRY_COMPARE(focusedName(), QString("no"));
        QCOMPARE(prop("behindClicks"), 0);
        // Back with focus behind closes the pop-up, not the screen.
        item("behindBelow")->forceActiveFocus();
        sendAtOnce(Qt::Key_Escape);
        QTRY_VERIFY(!popup("plain")->property("visible").toBool());
        QCOMPARE(nav->depth(), 2);
    }
};

QTEST_MAIN(TestPopupKeyScope)
#include "tst_popup_key_scope.moc"
