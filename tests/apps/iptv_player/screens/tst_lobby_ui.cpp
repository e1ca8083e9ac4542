/*
 * Drives the lobby screen with key presses in the real root view, with a loopback server answering
 * its requests. One view and one navigator serve the whole run, and Qt Test calls the slots in
 * declaration order, so each test hands its screen on to the next. The dialog tests therefore
 * close what they open and end on the lobby. The last test leaves the lobby, so a new one that
 * needs it belongs before that.
 */
#include "app_test.h"
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "core/navigation/navigator.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "core/secrets/in_memory_secret_store.h"
#include "loopback_http_server.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QQuickView>
#include <QtTest>

// The lobby in the real root view, by keyboard: focus order, activation once, dialogs, Back.
class TestLobbyUi : public QObject
{
    Q_OBJECT
    LoopbackHttpServer server{[](const LoopbackRequest &r) -> LoopbackResponse {
        // An empty success: the portal adds no lists, so the tests rely on the two stored in
        // preferences during setup.
        if (r.target.startsWith("/api/apps/iptv_player/device-playlists"))
            return {200, {}, "{\"success\":true,\"playlists\":[]}"};
        if (r.target.startsWith("/mine.m3u"))
            return {200, {}, "#EXTM3U\n#EXTINF:-1 group-title=\"A\",Uno\nhttp://127.0.0.1:9/uno.m3u8\n", 400};
        // The guide at /guiatv.xml and the public list at /lists/tv.m3u end here, so no test may
        // depend on their contents.
        return {404};
    }};
    // Set by showRootView and deleted in cleanupTestCase; if setup stops earlier it is still null,
    // which delete accepts.
    QQuickView *view = nullptr;
    Navigator *nav = Navigator::navigatorKey();

    QQuickItem *item(const QString &name) { return findItemByName(view->contentItem(), name); }
    QString topName()
    {
        // With no current item the result is an empty string, so a polling comparison keeps
        // waiting instead of failing on a null pointer.
        auto *current = item("navigatorStack")->property("currentItem").value<QQuickItem *>();
        return current ? current->objectName() : QString();
    }
    bool focusInside(const QString &name)
    {
        // Walks up from the focused item, so focus on a card's editButton also counts as inside
        // playlistCard_10. With nothing focused the loop never runs and the answer is false.
        for (QQuickItem *f = view->activeFocusItem(); f; f = f->parentItem())
            if (f->objectName() == name)
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        // The addresses, secret store and stored lists must all be in place before showRootView
        // builds the interface that may read them.
        qputenv("VIREMO_PORTAL_URL", server.baseUrl().toUtf8());
        qputenv("VIREMO_DTT_BASE_URL", server.baseUrl().toUtf8());
        qputenv("VIREMO_XMLTV_URL", (server.baseUrl() + "/guiatv.xml").toUtf8());
        SecretStore::setShared(std::make_shared<InMemorySecretStore>());
        // The id 10 returns in the object name playlistCard_10, so changing it here breaks the
        // lookups below.
        const IptvPlaylistModel mine{10, 0, "Mi Lista", server.baseUrl() + "/mine.m3u", QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
        const IptvPlaylistModel tv{1, 0, "TDT Channels TV", server.baseUrl() + "/lists/tv.m3u", QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
        Preferences::instance().setString("iptv_local_playlists",
                                          "[" + QString::fromUtf8(mine.toJsonText() + "," + tv.toJsonText()) + "]");
        QVERIFY(showRootView(view, 1200, 800));
        nav->push(QmlModules::lobbyScreen(), {{"fromMenu", true}, {"returnToPlayer", false}});
        QTRY_COMPARE(topName(), QString("IptvLobbyScreen"));
    }
    void cleanupTestCase() { delete view; }

    void firstPrivateCardHasFocusAndArrowsReachItsButtons()
    {
        QTRY_VERIFY(item("playlistCard_10"));
        QTRY_VERIFY(focusInside("playlistCard_10"));
        // Down needs the grid as its target, so wait until it is visible before sending keys.
        QTRY_VERIFY(item("systemGrid") && item("systemGrid")->isVisible());
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->activeFocusItem()->objectName(), QString("editButton"));
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(view->activeFocusItem()->objectName(), QString("deleteButton"));
        QTest::keyClick(view, Qt::Key_Down); // into the public lists
        QVERIFY(focusInside("systemGrid"));
        QTest::keyClick(view, Qt::Key_Up);
        QVERIFY(focusInside("playlistCard_10"));
    }

    void editDialogOpensWithTheCardsValuesAndEscapeCloses()
    {
        item("playlistCard_10")->findChild<QQuickItem *>("editButton")->forceActiveFocus();
        QTest::keyClick(view, Qt::Key_Return);
        QQuickItem *name = nullptr;
        // The lookup is repeated on each poll because the field may not exist until the dialog
        // opens.
        QTRY_VERIFY((name = findItemByName(view->contentItem()->window()->contentItem(), "editName")) && name->isVisible());
        QCOMPARE(name->property("text").toString(), QString("Mi Lista"));
        // "Guardar" with both fields wrong shows both messages and keeps the dialog open.
        QQuickItem *root = view->contentItem();
        // Three spaces must count as no name, and ftp must fail the http/https check, so a single
        // save has to report both errors.
        findItemByName(root, "editName")->setProperty("text", "   ");
        findItemByName(root, "editUrl")->setProperty("text", "ftp://h/a.m3u");
        QMetaObject::invokeMethod(findItemByName(root, "editSave"), "clicked");
        QTRY_COMPARE(findItemByName(root, "editNameError")->property("text").toString(), QString("Por favor ingresa un nombre."));
        QCOMPARE(findItemByName(root, "editUrlError")->property("text").toString(), QString("Ingresa una URL válida (http/https)."));
        QVERIFY(name->isVisible());
        // In a field, Escape first leaves the field; then it closes the dialog, not the screen.
        name->forceActiveFocus();
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!name->hasActiveFocus());
        QVERIFY(name->isVisible());
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!name->isVisible());
        // The lobby still being on top shows that the second Escape did not also reach the
        // navigator.
        QCOMPARE(topName(), QString("IptvLobbyScreen"));
    }

    // Focus starts in the name field; Enter goes on field by field to "Guardar", Down leaves a
    // field for the next control; the labels show above the filled fields. Closing the dialog
    // gives focus back to the button that opened it.
    void editDialogByKeyboardAlone()
    {
        QQuickItem *edit = item("playlistCard_10")->findChild<QQuickItem *>("editButton");
        edit->forceActiveFocus();
        QTest::keyClick(view, Qt::Key_Return);
        QQuickItem *root = view->contentItem();
        QTRY_VERIFY(findItemByName(root, "editName") && findItemByName(root, "editName")->hasActiveFocus());
        QCOMPARE(findItemByName(root, "editNameLabel")->property("text").toString(), QString("Nombre de la Lista"));
        QCOMPARE(findItemByName(root, "editUrlLabel")->property("text").toString(), QString("URL de la Lista (.m3u / .m3u8)"));
        for (const char *name : {"editNameLabel", "editUrlLabel", "editNameIcon", "editUrlIcon"})
            QVERIFY2(findItemByName(root, name)->isVisible(), name);
        // Scene coordinates make the two heights comparable even if label and field have different
        // parents; the smaller y is the higher one.
        QVERIFY(findItemByName(root, "editNameLabel")->mapToScene({0, 0}).y() < findItemByName(root, "editName")->mapToScene({0, 0}).y());
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(findItemByName(root, "editUrl")->hasActiveFocus());
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(findItemByName(root, "editSave")->hasActiveFocus());
        // Back to the first field, then Down to the next control.
        findItemByName(root, "editName")->forceActiveFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(findItemByName(root, "editUrl")->hasActiveFocus());
        QTest::keyClick(view, Qt::Key_Down);
        QVERIFY(findItemByName(root, "editSave")->hasActiveFocus() || findItemByName(root, "editCancel")->hasActiveFocus());
        // QPointer turns null if closing destroys the field, so the wait below works whether the
        // dialog is hidden or deleted.
        QPointer<QQuickItem> name = findItemByName(root, "editName");
        // One Escape is enough here because focus is on a button, not in a text field.
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!name || !name->isVisible());
        QTRY_VERIFY(edit->hasActiveFocus());
    }

    void doubleEnterOpensOnePlayerAndEscapeReturns()
    {
        auto *body = item("playlistCard_10")->findChild<QQuickItem *>("cardBody");
        body->forceActiveFocus();
        const int before = nav->depth();
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(topName(), QString("IptvPlayerScreen"));
        // A second player would have the same object name, so only the depth can reveal it: from 2
        // it must reach 3, not 4. The pause gives a late push time to show up.
        QTest::qWait(600);
        QCOMPARE(nav->depth(), before + 1);
        // Leaving the player screen asks for confirmation (its own flow); close it directly here.
        nav->pop();
        QTRY_COMPARE(topName(), QString("IptvLobbyScreen"));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }
};

int main(int argc, char **argv) { return runScreenTest<TestLobbyUi>(argc, argv); }
#include "tst_lobby_ui.moc"
