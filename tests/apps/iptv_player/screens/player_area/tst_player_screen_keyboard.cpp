// The assembled player screen by keyboard alone, on the offscreen platform: focus is on the
// first channel row when the screen opens; on a phone the arrows walk the rows and reach the
// favourite star, and "Listas" in the drawer closes the drawer; the fullscreen of a landscape
// phone-sized window can be left by Escape and by its ✕; the top bar's menu button is a
// control; every button of the playback error panel can be reached and shows inside the area.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "media/mpv_playback_engine.h"
#include "quick_test_helpers.h"
#include "screen_media_server.h"
#include "test_helpers.h"
#include "app_test.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QtTest/QtTest>

using S = IptvPlayerScreenState;

class TestPlayerScreenKeyboard : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    QQuickView *m_view = nullptr;
    Navigator *m_nav = Navigator::navigatorKey();

    QQuickItem *topPage() { return topPageOf(m_view); }
    QQuickItem *screenItem() { return topPageNamed(m_view, QLatin1String("IptvPlayerScreen")); }
    S *state() { return screenItem() ? screenItem()->property("screenState").value<S *>() : nullptr; }
    IptvVideoPlayerState *playerState()
    {
        auto *player = screenItem() ? screenItem()->property("mainPlayer").value<QQuickItem *>() : nullptr;
        return player ? player->property("playerState").value<IptvVideoPlayerState *>() : nullptr;
    }
    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    // The shown item of that name (each layout has its own copy of some controls).
    QQuickItem *shown(const QString &name)
    {
        std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *i) -> QQuickItem * {
            if (!i->isVisible())
                return nullptr;
            if (i->objectName() == name)
                return i;
            for (QQuickItem *c : i->childItems())
                if (QQuickItem *f = walk(c))
                    return f;
            return nullptr;
        };
        return walk(m_view->contentItem());
    }
    QString focusedName() { return focusedNameIn(m_view); }
    void key(int k) { QTest::keyClick(m_view, Qt::Key(k)); }
    void resize(int w, int h)
    {
        m_view->resize(w, h);
        QTRY_COMPARE(state()->viewWidth(), qreal(w));
        QTRY_COMPARE(state()->viewHeight(), qreal(h));
    }
    IptvChannelModel live(const QString &name, const QString &file)
    {
        IptvChannelModel c;
        c.name = name;
        c.category = "Cultura";
        c.streamUrl = m_media.base() + QStringLiteral("/live/") + file + QStringLiteral(".ts");
        return c;
    }
    QRectF sceneRect(QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        QVERIFY(m_media.makeHls(QStringLiteral("uno"), 240));
        QVERIFY(showRootView(m_view, 1280, 720));
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view));
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(startUpListsSettled());
        IptvState s = iptv.state();
        s.channels = {live("Uno", "uno"), live("Dos", "dos"), live("Tres", "tres")};
        iptv.publishForTesting(s);
    }
    void cleanupTestCase() { delete m_view; }

    // The page under it held focus when the screen was pushed: the first row takes it, and
    // Enter plays that channel at once.
    void firstRowHasFocusWhenTheScreenOpens()
    {
        QTRY_VERIFY(topPage() && !topPage()->objectName().isEmpty());
        m_nav->push(QmlModules::lobbyScreen(), {{"fromMenu", true}, {"returnToPlayer", false}});
        QTRY_COMPARE(topPage()->objectName(), QString("IptvLobbyScreen"));
        QTRY_VERIFY(!focusedName().isEmpty());
        m_nav->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        QTRY_VERIFY(screenItem());
        QTRY_COMPARE(focusedName(), QString("channelRow_0"));
        key(Qt::Key_Return);
        QTRY_VERIFY(iptvProvider().state().activeChannel && iptvProvider().state().activeChannel->name == "Uno");
    }

    // Widths 768-1099 keep the categories in a drawer: its menu button is reached by the arrows.
    void topBarMenuButtonIsAControl()
    {
        resize(1000, 700);
        QQuickItem *rail = find("rail_mode_channels");
        QVERIFY(rail);
        rail->forceActiveFocus();
        QObject *drawer = screenItem()->findChild<QObject *>("sidebarDrawer");
        for (int i = 0; i < 3 && focusedName() != "topBarMenuButton"; ++i)
            key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("topBarMenuButton"));
        key(Qt::Key_Return);
        QTRY_VERIFY(drawer->property("opened").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QVERIFY(!state()->isExitDialogOpen());
        resize(1280, 720);
    }

    void phoneRowsWalkByArrowsAndReachTheStar()
    {
        // A layout switch keeps focus on the same channel: the desktop row becomes the phone row.
        resize(1280, 720);
        QTRY_VERIFY(shown("channelRow_1"));
        shown("channelRow_1")->forceActiveFocus();
        resize(420, 820);
        QCOMPARE(state()->layoutKind(), S::LayoutKind::Phone);
        QTRY_COMPARE(focusedName(), QString("mobileChannelRow_1"));
        QTRY_VERIFY(shown("mobileChannelRow_0") && shown("mobileChannelRow_1"));
        shown("mobileChannelRow_0")->forceActiveFocus();
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("mobileChannelRow_1"));
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("mobileChannelRow_2"));
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("mobileChannelRow_0"));
        // Up from the first row reaches the player box's buttons, the star among them.
        for (int i = 0; i < 4 && focusedName() != "mobileFavoriteButton"; ++i)
            key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("mobileFavoriteButton"));
        const bool before = state()->_isActiveChannelFavorite();
        key(Qt::Key_Return);
        QTRY_COMPARE(state()->_isActiveChannelFavorite(), !before);
        key(Qt::Key_Return);
        QTRY_COMPARE(state()->_isActiveChannelFavorite(), before);
    }

    void playlistsFromThePhoneDrawerClosesItFirst()
    {
        resize(420, 820);
        QObject *drawer = screenItem()->findChild<QObject *>("mobileDrawer");
        QVERIFY(drawer);
        // The app bar's menu button is reached by the arrows from the rows; it opens the drawer
        // with focus on the rail, whose "Listas" the arrows reach in turn.
        QTRY_VERIFY(shown("mobileChannelRow_0"));
        shown("mobileChannelRow_0")->forceActiveFocus();
        for (int i = 0; i < 6 && focusedName() != "mobileMenuButton"; ++i)
            key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("mobileMenuButton"));
        key(Qt::Key_Return);
        QTRY_VERIFY(drawer->property("opened").toBool());
        QTRY_VERIFY(focusedName().startsWith("rail_"));
        for (int i = 0; i < 16 && focusedName() != "rail_sidebar_playlists"; ++i)
            key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("rail_sidebar_playlists"));
        QPointer<QQuickItem> player = screenItem();
        bool drawerClosedFirst = false;
        connect(m_nav, &Navigator::pushRequested, this, [&] { drawerClosedFirst = !drawer->property("visible").toBool() || !drawer->property("opened").toBool(); }, Qt::SingleShotConnection);
        key(Qt::Key_Return);
        QTRY_COMPARE(topPage()->objectName(), QString("IptvLobbyScreen"));
        QVERIFY(drawerClosedFirst);
        QTRY_VERIFY(!drawer->property("visible").toBool());
        // Back to the screen under the lobby, with a channel again.
        m_nav->pop();
        QTRY_VERIFY(screenItem() == player);
        iptvProvider().selectChannel(iptvProvider().state().channels.first());
        QTRY_VERIFY(!playerState()->streamUrl().isEmpty());
    }

    void landscapeFullscreenIsLeftByEscapeAndByItsCross()
    {
        resize(420, 820);
        iptvProvider().selectChannel(iptvProvider().state().channels.first());
        QTRY_VERIFY(!playerState()->streamUrl().isEmpty());
        const QString url = playerState()->streamUrl();
        resize(820, 420);
        QCOMPARE(state()->layoutKind(), S::LayoutKind::Fullscreen);
        key(Qt::Key_Escape);
        QTRY_COMPARE(state()->layoutKind(), S::LayoutKind::Phone);
        QVERIFY(!state()->isExitDialogOpen());
        QCOMPARE(playerState()->streamUrl(), url);
        // Turned back and again: fullscreen; its ✕ by keyboard.
        resize(420, 820);
        resize(820, 420);
        QCOMPARE(state()->layoutKind(), S::LayoutKind::Fullscreen);
        QQuickItem *cross = find("exitFullscreenButton");
        QTRY_VERIFY(cross->hasActiveFocus()); // focus followed the layout switch onto its only control
        key(Qt::Key_Return);
        QTRY_COMPARE(state()->layoutKind(), S::LayoutKind::Phone);
        QCOMPARE(playerState()->streamUrl(), url);
        resize(1280, 720);
    }

    // The smallest desktop window: every button of the error panel is reached by the arrows
    // and shows inside the player area when it has focus.
    void errorPanelButtonsAreReachedAndShown_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smallest desktop") << QSize(900, 480);
        QTest::newRow("small desktop") << QSize(1024, 600);
        QTest::newRow("desktop") << QSize(1280, 720);
    }
    void errorPanelButtonsAreReachedAndShown()
    {
        QFETCH(QSize, size);
        resize(size.width(), size.height());
        QCOMPARE(state()->layoutKind(), S::LayoutKind::Desktop);
        IptvChannelModel device;
        device.name = "Camara";
        device.streamUrl = "v4l2:///dev/video0";
        iptvProvider().selectChannel(device);
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = shown("playbackErrorPanel")) && panel->opacity() == 1.0);
        QQuickItem *area = panel->parentItem();
        // ArrowRight from the channel list goes to the player's first control, the aspect
        // button under the player area; Up from there enters the error panel above it.
        find("rail_mode_channels")->forceActiveFocus();
        for (int i = 0; i < 8 && focusedName() != "toolAspect"; ++i)
            key(Qt::Key_Right);
        QCOMPARE(focusedName(), QString("toolAspect"));
        key(Qt::Key_Up);
        QVERIFY2(focusedName().startsWith("errorButton"), qPrintable(focusedName()));
        // From button to button: right, else down, else left, else up (the row wraps when
        // narrow, and the way in from the tool row below lands on its last line).
        QSet<QString> reached;
        auto step = [&](int k) {
            QQuickItem *from = m_view->activeFocusItem();
            key(k);
            if (focusedName().startsWith("errorButton") && !reached.contains(focusedName()))
                return true;
            from->forceActiveFocus();
            return false;
        };
        for (int i = 0; i < 8; ++i) {
            reached.insert(focusedName());
            QTRY_VERIFY2(sceneRect(area).contains(sceneRect(m_view->activeFocusItem())), qPrintable(focusedName()));
            if (reached.size() == 3 || !(step(Qt::Key_Right) || step(Qt::Key_Down) || step(Qt::Key_Left)
                                        || step(Qt::Key_Up)))
                break;
        }
        QCOMPARE(reached, QSet<QString>({"errorButtonTv", "errorButtonApk", "errorButtonCors"}));
        iptvProvider().selectChannel(iptvProvider().state().channels.first());
        QTRY_VERIFY(!shown("playbackErrorPanel"));
    }
};

int main(int argc, char **argv) { return runScreenTest<TestPlayerScreenKeyboard>(argc, argv); }
#include "tst_player_screen_keyboard.moc"
