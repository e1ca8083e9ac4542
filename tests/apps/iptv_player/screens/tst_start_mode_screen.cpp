/*
 * Drives the start screen in the root view with simulated keys and checks which card holds focus,
 * which page is on top of the navigator, and what the URL launcher and the snack bar receive. The
 * tests share one view and one navigator, set up in initTestCase, so a test that opens a page goes
 * back to the start screen before it ends. Links do not leave the process: an installed opener
 * records them and returns the answer a test has chosen.
 */
#include "app_test.h"
#include "core/navigation/navigator.h"
#include "core/platform/url_launcher.h"
#include "core/ui/snack_bar_service.h"
#include "test_helpers.h"
#include "quick_test_helpers.h"

#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

// The start-mode screen in the real root view, driven by the keyboard.
class TestStartModeScreen : public QObject
{
    Q_OBJECT
    QQuickView *view = nullptr;
    Navigator *nav = Navigator::navigatorKey();
    QList<QUrl> opened;
    bool openerAnswer = true;

    // The active focus item may sit inside a card, so this climbs the parents to the first object
    // whose name starts with "card". An empty result means that no card holds focus.
    QString focusedCard()
    {
        for (QQuickItem *f = view->activeFocusItem(); f; f = f->parentItem())
            if (f->objectName().startsWith("card"))
                return f->objectName();
        return QString();
    }
    // Reads the navigator's current page, empty while there is none. The page may change later
    // than the depth does, so callers compare it with retries.
    QString topName()
    {
        auto *stack = findItemByName(view->contentItem(), "navigatorStack");
        auto *current = stack->property("currentItem").value<QQuickItem *>();
        return current ? current->objectName() : QString();
    }

private slots:
    void initTestCase()
    {
        // The lambda reads openerAnswer at each call, so a test can turn success into failure
        // without installing another opener.
        UrlLauncher::instance()->setOpenerForTesting([this](const QUrl &u) {
            opened << u;
            return openerAnswer;
        });
        QVERIFY(showRootView(view, 1024, 700));
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }
    void cleanupTestCase() { delete view; }

    void arrowsWalkTheCards()
    {
        // Focus is somewhere from the start: the first card, once the cards show.
        QTRY_COMPARE(findItemByName(view->contentItem(), "cardLocal")->parentItem()->opacity(), 1.0); // entrance done
        QTRY_COMPARE(focusedCard(), QString("cardLocal"));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focusedCard(), QString("cardIptv"));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focusedCard(), QString("cardYoutube"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(focusedCard(), QString("cardIptv"));
    }

    void heldEnterOpensOneLobbyAndEscapeReturns()
    {
        findItemByName(view->contentItem(), "cardIptv")->forceActiveFocus();
        QTest::keyPress(view, Qt::Key_Return);
        for (int i = 0; i < 5; ++i) {
            // The last argument marks the event as auto-repeat, which is how a held key arrives.
            // None of the five repeats may push a further lobby, so the depth below must be
            // exactly 2.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(view, &repeat);
        }
        QTest::keyRelease(view, Qt::Key_Return);
        QCOMPARE(nav->depth(), 2);
        QTRY_COMPARE(topName(), QString("IptvLobbyScreen"));
        auto *stack = findItemByName(view->contentItem(), "navigatorStack");
        auto *lobby = stack->property("currentItem").value<QQuickItem *>();
        QCOMPARE(lobby->property("fromMenu").toBool(), true);
        QCOMPARE(lobby->property("returnToPlayer").toBool(), false);
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(nav->depth(), 1);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
        // The lobby has slid out and is gone (keys pressed before then may reach it).
        QTRY_VERIFY(!findItemByName(view->contentItem(), "IptvLobbyScreen"));
    }

    void youtubeOpensTheSiteOrShowsTheFailureOnce()
    {
        QTRY_VERIFY(findItemByName(view->contentItem(), "cardYoutube"));
        findItemByName(view->contentItem(), "cardYoutube")->forceActiveFocus();
        // The list is a member and may hold links from earlier, while the check below expects
        // exactly one.
        opened.clear();
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(opened, QList<QUrl>{QUrl("https://www.youtube.com")});
        QCOMPARE(notices.count(), 0);

        openerAnswer = false;
        LogCapture log;
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(notices.count(), 1);
        QTRY_COMPARE(noticeTextIn(view), QString("No se pudo abrir YouTube en el dispositivo."));
        QCOMPARE(noticeColourIn(view), SnackBarService::kRed);
        QVERIFY(log.contains("[YouTube Launcher] Error: Could not launch https://www.youtube.com"));
        QCOMPARE(focusedCard(), QString("cardYoutube"));
        QCOMPARE(nav->depth(), 1);
        // Set back to success, since the member outlives this test.
        openerAnswer = true;
    }

    void localFilesCardOpensTheBrowser()
    {
        findItemByName(view->contentItem(), "cardLocal")->forceActiveFocus();
        // The keypad's Enter is Key_Enter, a different key code from the Key_Return used above,
        // and must activate a card as well.
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(topName(), QString("IptvLocalMediaScreen"));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }
};

int main(int argc, char **argv) { return runScreenTest<TestStartModeScreen>(argc, argv); }
#include "tst_start_mode_screen.moc"
