/*
 * Drives one root view with real key clicks and navigator calls, then checks both the route depth
 * and the object name of the screen on top. The view is built once for the whole class and the
 * navigator is shared, so state carries from one test to the next. Qt Test runs the slots in
 * declaration order, and each test that pushes a screen has to end at depth 1. Small QML screens
 * are written to a temporary directory when a test needs a page with known behaviour.
 */
#include "app_test.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

// Back (Escape) through the root view: pops pushed screens, asks a screen that may
// refuse, and never pops the last route.
class TestRootNavigation : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QQuickView *view = nullptr;
    Navigator *nav = Navigator::navigatorKey();

    // The name serves as both file name and objectName, so topName() can be compared with it
    // directly. The body is pasted inside the FocusScope and may be empty.
    QUrl writeScreen(const QString &name, const QString &body)
    {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(("import QtQuick\nFocusScope {\n objectName: \"" + name + "\"\n" + body + "\n}\n").toUtf8());
        return QUrl::fromLocalFile(path);
    }
    QString topName()
    {
        auto *stack = view->rootObject()->findChild<QQuickItem *>("navigatorStack");
        auto *current = stack->property("currentItem").value<QQuickItem *>();
        // An empty name for a missing current item lets QTRY_COMPARE keep polling.
        return current ? current->objectName() : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(showRootView(view, 1024, 640));
    }
    void cleanupTestCase() { delete view; }

    void startsAtStartModeAndEscapeKeepsLastRoute()
    {
        QCOMPARE(nav->depth(), 1);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(topName(), QString("IptvStartModeScreen"));
    }

    void escapePopsPushedScreen()
    {
        nav->push(writeScreen("Plain", ""));
        QTRY_COMPARE(topName(), QString("Plain"));
        QCOMPARE(nav->depth(), 2);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(nav->depth(), 1);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }

    void refusingScreenStays()
    {
        // The first Escape raises asked to 1, and 1 > 1 refuses; the second makes it 2, which
        // agrees to the pop.
        nav->push(writeScreen("Refusing", "property int asked: 0\nfunction willPop() { asked++; return asked > 1 }"));
        QTRY_COMPARE(topName(), QString("Refusing"));
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(topName(), QString("Refusing"));
        QTest::keyClick(view, Qt::Key_Escape); // agrees the second time
        QCOMPARE(nav->depth(), 1);
    }

    void standardControlsUseTheAppStyle()
    {
        QQmlComponent c(view->engine());
        c.setData("import QtQuick\nimport QtQuick.Controls\nButton { text: \"OK\" }", QUrl("qrc:/t.qml"));
        std::unique_ptr<QObject> button(c.create());
        QVERIFY2(button, qPrintable(c.errorString()));
        QVERIFY(button->property("implicitHeight").toDouble() >= 56);
        QCOMPARE(button->property("leftPadding").toDouble(), 24.0);
    }

    void namedRoutesUseTheFactoryAndReplaceAll()
    {
        nav->pushNamed("/settings");
        QTRY_COMPARE(topName(), QString("SplashScreen"));
        // Clears whatever the named push left, so the depth is 1 again.
        nav->pushAndRemoveAll(QmlModules::startModeScreen());
        QCOMPARE(nav->depth(), 1);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }
};

int main(int argc, char **argv) { return runScreenTest<TestRootNavigation>(argc, argv); }
#include "tst_root_navigation.moc"
