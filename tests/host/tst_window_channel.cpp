/*
 * Drives the window channel by name, as the app side would, and checks what reaches a real
 * QQuickView and an ApplicationMenu. Each test builds its own window and menu and calls
 * WindowChannelHandler::install before the first channel call, so the handler acts on that pair.
 * Most calls go through call(), which returns the result directly; the last test uses
 * MethodChannel, whose reply comes later through the event loop.
 */
#include "host/application_menu.h"
#include "host/window_channel_handler.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QtTest>

// The window channel against a real window on the offscreen platform.
class TestWindowChannel : public QObject
{
    Q_OBJECT
    MethodCallResult call(const QString &method, const QVariant &args = {})
    {
        return MethodChannelRegistry::instance().invokeNow(WindowChannelHandler::kChannel, method, args);
    }

private slots:
    void titleAndMenu()
    {
        QQuickView window;
        ApplicationMenu menu;
        WindowChannelHandler::install(&window, &menu);
        QVERIFY(call("setWindowTitle", QStringLiteral("IPTV Viremo")).isSuccess());
        QCOMPARE(window.title(), QString("IPTV Viremo"));
        QCOMPARE(menu.items()[0].title, QString("IPTV Viremo"));
        QCOMPARE(menu.items()[0].submenuTitle, QString("IPTV Viremo"));

        // A null value, a number and a one-element list. QVariant would turn 42 into "42" and the
        // list into "a", so the handler has to check the type instead of converting.
        for (const QVariant &bad : {QVariant(), QVariant(42), QVariant(QStringList{"a"})}) {
            const auto r = call("setWindowTitle", bad);
            QCOMPARE(r.kind, MethodCallResult::Kind::Error);
            QCOMPARE(r.errorCode, QString("INVALID_ARGUMENT"));
            QCOMPARE(r.errorMessage, QString("Title must be a string"));
        }
        QCOMPARE(window.title(), QString("IPTV Viremo"));
        QCOMPARE(call("minimizeWindow").kind, MethodCallResult::Kind::NotImplemented);
    }

    void maximizeFillsAvailableAreaAndFullScreenToggles()
    {
        QQuickView window;
        ApplicationMenu menu;
        WindowChannelHandler::install(&window, &menu);
        window.setGeometry(100, 100, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY(call("maximizeWindow").isSuccess());
        const QRect area = window.screen()->availableGeometry();
        QTRY_COMPARE(window.frameGeometry(), area);

        // Taken while maximized, so leaving full screen must lead back to the maximized area, not
        // to the 400x300 geometry set at the start.
        const QRect before = window.geometry();
        QVERIFY(call("toggleFullScreen").isSuccess());
        QTRY_VERIFY(window.windowStates() & Qt::WindowFullScreen);
        QVERIFY(call("toggleFullScreen").isSuccess());
        QTRY_VERIFY(!(window.windowStates() & Qt::WindowFullScreen));
        QTRY_COMPARE(window.geometry(), before);
    }

    void windowGoneStillSucceeds()
    {
        // The menu outlives the window here: window calls still report success, and a new title
        // still reaches the menu.
        ApplicationMenu menu;
        {
            auto *window = new QQuickView;
            WindowChannelHandler::install(window, &menu);
            delete window;
        }
        QVERIFY(call("maximizeWindow").isSuccess());
        QVERIFY(call("toggleFullScreen").isSuccess());
        QVERIFY(call("setWindowTitle", QStringLiteral("Menu only")).isSuccess());
        QCOMPARE(menu.items()[0].title, QString("Menu only"));
    }

    void appSideCallIsAsynchronous()
    {
        QQuickView window;
        ApplicationMenu menu;
        WindowChannelHandler::install(&window, &menu);
        bool replied = false;
        MethodChannel(WindowChannelHandler::kChannel).invokeMethod("setWindowTitle", QStringLiteral("Later"),
                                                                  [&](const MethodCallResult &r) { replied = r.isSuccess(); });
        // The reply must not arrive inside invokeMethod; QTRY_VERIFY then runs the event loop
        // until it does.
        QVERIFY(!replied);
        QTRY_VERIFY(replied);
        QCOMPARE(window.title(), QString("Later"));
    }
};

QTEST_MAIN(TestWindowChannel)
#include "tst_window_channel.moc"
