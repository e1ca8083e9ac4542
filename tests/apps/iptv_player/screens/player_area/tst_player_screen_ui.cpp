// The assembled player screen on the offscreen platform: the one main player moves
// between the layouts (desktop, sidebar drawer, phone, fullscreen) without being made
// again and without opening its stream a second time; the player bar fits the phone layout;
// Escape walks the Back chain; the rail and the player area answer the keyboard.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/navigation/navigator.h"
#include "media/mpv_playback_engine.h"
#include "core/qml_modules.h"
#include "quick_test_helpers.h"
#include "screen_media_server.h"
#include "test_helpers.h"
#include "app_test.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickView>
#include <QtTest/QtTest>

using S = IptvPlayerScreenState;

class TestPlayerScreenUi : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    QQuickView *m_view = nullptr;
    Navigator *m_nav = Navigator::navigatorKey();

    QQuickItem *topPage() { return topPageOf(m_view); }
    QQuickItem *screenItem() { return topPageNamed(m_view, QLatin1String("IptvPlayerScreen")); }
    S *state() { return screenItem() ? screenItem()->property("screenState").value<S *>() : nullptr; }
    QQuickItem *player() { return screenItem() ? screenItem()->property("mainPlayer").value<QQuickItem *>() : nullptr; }
    IptvVideoPlayerState *playerState()
    {
        return player() ? player()->property("playerState").value<IptvVideoPlayerState *>() : nullptr;
    }
    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    QObject *exitDialog() { return screenItem()->findChild<QObject *>("exitConfirmationDialog"); }
    QString focusedName() { return focusedNameIn(m_view); }

    IptvChannelModel live(const QString &name, const QString &category, const QString &file)
    {
        IptvChannelModel c;
        c.name = name;
        c.category = category;
        c.streamUrl = m_media.base() + QStringLiteral("/live/") + file + QStringLiteral(".ts?token=abc");
        return c;
    }

    void openScreen()
    {
        if (!screenItem())
            m_nav->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        QTRY_VERIFY(screenItem());
        QVERIFY(state());
        QVERIFY(player());
    }

    void resize(int w, int h)
    {
        m_view->resize(w, h);
        QTRY_COMPARE(state()->viewWidth(), qreal(w));
        QTRY_COMPARE(state()->viewHeight(), qreal(h));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        QVERIFY(m_media.makeHls(QStringLiteral("uno"), 240));
        QVERIFY(showRootView(m_view, 1280, 720));
        // The list and device loads of start-up settle first (every outside address is closed).
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(startUpListsSettled());
        IptvState s = iptv.state();
        // A file address inside a remote list: refused, the error panel stands in for the player.
        IptvChannelModel tres = live("Tres", "Deportes", "tres");
        tres.streamUrl = QStringLiteral("file:///etc/hostname");
        s.channels = {live("Uno", "Cultura", "uno"), live("Dos", "Cultura", "dos"), tres};
        iptv.publishForTesting(s);
        openScreen();
    }
    void cleanupTestCase() { delete m_view; }

    void placeholderWithoutAChannel()
    {
        resize(1280, 720);
        QVERIFY(!iptvProvider().state().activeChannel);
        QQuickItem *placeholder = find("selectChannelPlaceholder");
        QVERIFY(placeholder);
        QVERIFY(placeholder->isVisible());
        QCOMPARE(player()->parentItem()->isVisible(), false); // parked
        QCOMPARE(playerState()->streamUrl(), QString());
        // A parked player stands idle: no engine, no reconnection, no error reported.
        QTest::qWait(2000);
        QVERIFY(!playerState()->player());
        QVERIFY(!playerState()->hasPendingReconnect());
        QVERIFY(!state()->playerArea()->hasPlaybackError());
    }

    void layoutSwitchesKeepTheOnePlayer()
    {
        resize(1280, 720);
        IptvNotifier &iptv = iptvProvider();
        iptv.selectChannel(iptv.state().channels.first());
        const QString url = m_media.base() + "/live/uno.m3u8?token=abc";
        QTRY_COMPARE(playerState()->streamUrl(), url);
        QVERIFY(waitUntil([&] { return playerState()->player() && m_media.count("/live/uno_000.ts") >= 1; }, 60000));
        // The engine may read the playlist more than once while it opens it; from here on, no switch opens it again.
        QTest::qWait(500);
        const int opens = m_media.count("/live/uno.m3u8");
        QVERIFY(opens >= 1);

        QQuickItem *const item = player();
        IptvPlaybackEngine *const engine = playerState()->player();
        QPointer<QQuickItem> guard(item);

        struct Step
        {
            const char *what;
            int w, h;
            bool fullscreen;
            S::LayoutKind kind;
            const char *slot;
        };
        const Step steps[] = {
            {"desktop", 1280, 720, false, S::LayoutKind::Desktop, "livePlayerSlot"},
            {"sidebar drawer", 1000, 700, false, S::LayoutKind::Desktop, "livePlayerSlot"},
            {"full-width drawer", 800, 700, false, S::LayoutKind::Desktop, "livePlayerSlot"},
            {"phone", 420, 820, false, S::LayoutKind::Phone, "mobilePlayerSlot"},
            {"phone landscape", 820, 420, false, S::LayoutKind::Fullscreen, "fullscreenPlayerSlot"},
            {"phone again", 420, 820, false, S::LayoutKind::Phone, "mobilePlayerSlot"},
            {"wide", 1600, 900, false, S::LayoutKind::Desktop, "livePlayerSlot"},
            {"fullscreen", 1600, 900, true, S::LayoutKind::Fullscreen, "fullscreenPlayerSlot"},
            {"desktop again", 1280, 720, false, S::LayoutKind::Desktop, "livePlayerSlot"},
        };
        for (const Step &step : steps) {
            resize(step.w, step.h);
            if (state()->isNativeFullscreen() != step.fullscreen)
                state()->_toggleNativeFullscreen();
            QCOMPARE(state()->layoutKind(), step.kind);
            QTRY_COMPARE(player()->parentItem()->objectName(), QString::fromLatin1(step.slot));
            QVERIFY2(player()->parentItem()->isVisible(), step.what);
            QVERIFY2(guard && player() == item, step.what);
            QCOMPARE(player()->width(), player()->parentItem()->width());
            // Give a reload every chance to show up.
            QTest::qWait(300);
            QVERIFY2(playerState()->player() == engine, step.what);
            QCOMPARE(playerState()->streamUrl(), url);
            QCOMPARE(m_media.count("/live/uno.m3u8"), opens);
        }
    }

    void playerAreaShowsTheChannel()
    {
        resize(1280, 720);
        QTRY_VERIFY(iptvProvider().state().activeChannel);
        QCOMPARE(find("channelHeaderName")->property("text").toString(), QString("Uno"));
        QCOMPARE(find("channelHeaderCategory")->property("text").toString(), QString("Cultura  \u2022  Streaming en Vivo"));
        QVERIFY(find("nowTitle")->property("text").toString().startsWith("Emisión en Directo: Uno"));
        QCOMPARE(find("nextTime")->property("text").toString(), QString("--:--"));
        QCOMPARE(find("topBarMode")->property("text").toString(), QString("LIVE TV"));
        QCOMPARE(find("topBarCategory")->property("text").toString(), QString("Cultura"));
        QVERIFY(!find("radioVisualizer"));
        QVERIFY(!find("recordingBadge"));
    }

    // In an 800x600 window (its view a little lower: the phone layout, its landscape full
    // screen left) the player bar's play/pause sign is a glyph of the icon font, and its time
    // stays clear of the full-screen button over the picture's corner.
    void playerBarAtPhoneSize()
    {
        resize(800, 570);
        state()->leaveFullscreen();
        QCOMPARE(state()->layoutKind(), S::LayoutKind::Phone);
        QTRY_COMPARE(player()->parentItem()->objectName(), QString("mobilePlayerSlot"));
        QQuickItem *sign = findItemByName(player(), "playPauseIcon");
        QQuickItem *time = findItemByName(player(), "playerTimeText");
        QQuickItem *button = find("mobileFullscreenButton");
        QQuickItem *glyph = button ? findItemByName(button, "fullscreenIcon") : nullptr;
        QVERIFY(sign && time && button && glyph);
        QCOMPARE(sign->property("font").value<QFont>().family(), glyph->property("font").value<QFont>().family());
        const QRectF t = time->mapRectToScene(QRectF(0, 0, time->width(), time->height()));
        const QRectF b = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        QVERIFY2(t.width() > 0 && !t.intersects(b), qPrintable(QStringLiteral("time %1,%2 %3x%4, button %5,%6 %7x%8")
                                                                .arg(t.x()).arg(t.y()).arg(t.width()).arg(t.height())
                                                                .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
        resize(1280, 720);
    }

    void unplayableAddressShowsTheErrorPanel()
    {
        resize(1280, 720);
        IptvNotifier &iptv = iptvProvider();
        IptvChannelModel device;
        device.name = "Camara";
        device.streamUrl = "v4l2:///dev/video0";
        iptv.selectChannel(device);
        QTRY_VERIFY(find("playbackErrorPanel"));
        QVERIFY(find("playbackErrorPanel")->isVisible());
        QCOMPARE(find("errorTitle")->property("text").toString(), QString("Error de Reproducción"));
        QCOMPARE(playerState()->streamUrl(), QString());
        // Back to a playable channel: the panel goes, the player plays again.
        iptv.selectChannel(iptv.state().channels.first());
        QTRY_VERIFY(!find("playbackErrorPanel"));
        QTRY_COMPARE(playerState()->streamUrl(), m_media.base() + "/live/uno.m3u8?token=abc");
    }

    void escapeWalksTheBackChain()
    {
        resize(1280, 720);
        QTRY_VERIFY(iptvProvider().state().activeChannel);
        // Fullscreen first.
        state()->_toggleNativeFullscreen();
        QCOMPARE(state()->layoutKind(), S::LayoutKind::Fullscreen);
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_COMPARE(state()->layoutKind(), S::LayoutKind::Desktop);
        QVERIFY(!state()->isNativeFullscreen());
        // Multi-view next (from the rail, by keyboard).
        QQuickItem *mv = find("rail_sidebar_multiview");
        QVERIFY(mv);
        mv->forceActiveFocus();
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(state()->layoutKind(), S::LayoutKind::MultiView);
        QVERIFY(find("multiViewLayout")->isVisible());
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_COMPARE(state()->layoutKind(), S::LayoutKind::Desktop);
        QCOMPARE(state()->multiView()->slot(0)->name, QString("Uno")); // the slots stay
        // Nothing left open: the exit dialog; Escape there answers "not confirmed".
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_VERIFY(state()->isExitDialogOpen());
        QTRY_VERIFY(find("exitLeave") && find("exitLeave")->hasActiveFocus());
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_VERIFY(!state()->isExitDialogOpen());
        QVERIFY(screenItem());
        // "Cancelar" keeps the screen.
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_VERIFY(state()->isExitDialogOpen());
        QTRY_VERIFY(find("exitLeave")->hasActiveFocus());
        QTRY_VERIFY(exitDialog()->property("opened").toBool());
        // The dialog's own arrows: between its two buttons, never out of it.
        QTest::keyClick(m_view, Qt::Key_Left);
        QTRY_COMPARE(focusedName(), QString("exitCancel"));
        QTest::keyClick(m_view, Qt::Key_Right);
        QCOMPARE(focusedName(), QString("exitLeave"));
        QTest::keyClick(m_view, Qt::Key_Up);
        QTest::keyClick(m_view, Qt::Key_Right);
        QCOMPARE(focusedName(), QString("exitLeave"));
        QTest::keyClick(m_view, Qt::Key_Left);
        QTest::keyClick(m_view, Qt::Key_Down);
        QCOMPARE(focusedName(), QString("exitCancel"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(!state()->isExitDialogOpen());
        QVERIFY(screenItem());
    }

    // At 1920×1080 the error panel shows its buttons above the tool rows (at 1280×720 they lie
    // below the panel's fold).
    void arrowJourneyRailSidebarListPlayerArea()
    {
        resize(1920, 1080);
        QQuickItem *channels = find("rail_mode_channels");
        QVERIFY(channels);
        channels->forceActiveFocus();
        QTRY_COMPARE(focusedName(), QString("rail_mode_channels"));
        // Rail -> category sidebar.
        QTest::keyClick(m_view, Qt::Key_Right);
        QTRY_VERIFY2(focusedName().startsWith("category_"), qPrintable(focusedName()));
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QString("category_Deportes"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(state()->liveList()->selectedCategoryText(), QString("Deportes"));
        // The list of the new category fades in; arrows reach it once it shows.
        QTRY_VERIFY(find("channelRow_0") && find("channelListView")->opacity() == 1.0);
        QTest::qWait(500);
        // Sidebar -> channel list; Enter starts the channel.
        QTest::keyClick(m_view, Qt::Key_Right);
        // Rows the list put back in its reuse pool stay in the scene beside the sidebar: never reached.
        QCOMPARE(focusedName(), QString("channelRow_0"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(iptvProvider().state().activeChannel && iptvProvider().state().activeChannel->name == "Tres");
        // Its address may not be played: the error panel, whose buttons the arrows reach.
        QTRY_VERIFY(find("playbackErrorPanel"));
        QCOMPARE(playerState()->streamUrl(), QString());
        // The panel fades in; while fully transparent nothing in it takes focus.
        QTRY_COMPARE(find("playbackErrorPanel")->opacity(), 1.0);
        // ArrowRight hands the list's focus to the player's first control, the aspect button
        // under the player area; the tool rows run on to the right of it.
        QTest::keyClick(m_view, Qt::Key_Right);
        QTRY_COMPARE(focusedName(), QString("toolAspect"));
        QTest::keyClick(m_view, Qt::Key_Right);
        QCOMPARE(focusedName(), QString("toolSleep"));
        QTest::keyClick(m_view, Qt::Key_Left);
        QCOMPARE(focusedName(), QString("toolAspect"));
        // Up from the tool row: the error panel's buttons.
        QTest::keyClick(m_view, Qt::Key_Up);
        QTRY_VERIFY2(focusedName().startsWith("errorButton"), qPrintable(focusedName()));
        // Leave the category as the other tests expect it.
        state()->liveList()->chooseCategory("Cultura", false);
        iptvProvider().selectChannel(iptvProvider().state().channels.first());
        QTRY_COMPARE(playerState()->streamUrl(), m_media.base() + "/live/uno.m3u8?token=abc");
    }

    void railAnswersTheKeyboard()
    {
        resize(1280, 720);
        QQuickItem *channels = find("rail_mode_channels");
        QVERIFY(channels && channels->isVisible());
        // Films and series are not in this list; radios neither.
        QVERIFY(!find("rail_mode_movies")->isVisible());
        QVERIFY(!find("rail_mode_radios")->isVisible());
        QVERIFY(find("rail_mode_epg")->isVisible());
        channels->forceActiveFocus();
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QString("rail_mode_epg"));
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QString("rail_mode_favorites"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(state()->liveList()->currentMode(), S::kModeFavorites);
        QCOMPARE(find("topBarMode")->property("text").toString(), QString("FAVORITOS"));
        // The list workspace of favourites keeps the player pane; back to channels.
        QTest::keyClick(m_view, Qt::Key_Up);
        QTest::keyClick(m_view, Qt::Key_Up);
        QTRY_COMPARE(focusedName(), QString("rail_mode_channels"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(state()->liveList()->currentMode(), S::kModeLive);
    }

    // Below a width of 1100 the sidebar lives in a drawer (a modal pop-up): arrows stay
    // among its rows and Back closes the drawer, not the screen.
    void sidebarDrawerIsAScopeOfItsOwn()
    {
        resize(1000, 700);
        QVERIFY(state()->isSidebarInDrawer());
        QObject *drawer = screenItem()->findChild<QObject *>("sidebarDrawer");
        QVERIFY(drawer);
        find("rail_mode_channels")->forceActiveFocus();
        QMetaObject::invokeMethod(drawer, "open");
        QTRY_VERIFY(drawer->property("opened").toBool());
        // Focus stayed on the rail behind the drawer: an arrow brings it in.
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_VERIFY2(focusedName().startsWith("category_"), qPrintable(focusedName()));
        QTest::keyClick(m_view, Qt::Key_Down);
        QCOMPARE(focusedName(), QString("category_Deportes"));
        QTest::keyClick(m_view, Qt::Key_Left); // the rail behind is out of reach
        QTest::keyClick(m_view, Qt::Key_Right);
        QCOMPARE(focusedName(), QString("category_Deportes"));
        QTest::keyClick(m_view, Qt::Key_Up);
        QCOMPARE(focusedName(), QString("category_Cultura"));
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_VERIFY(!drawer->property("visible").toBool());
        QVERIFY(!state()->isExitDialogOpen());
        QVERIFY(screenItem());
        resize(1280, 720);
    }

    // Last: "Salir" leaves the screen for what lies under it.
    void exitConfirmedLeavesTheScreen()
    {
        resize(1280, 720);
        QQuickItem *channels = find("rail_mode_channels");
        channels->forceActiveFocus();
        const int depth = m_nav->depth();
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_VERIFY(state()->isExitDialogOpen());
        QTRY_VERIFY(find("exitLeave") && find("exitLeave")->hasActiveFocus());
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_COMPARE(m_nav->depth(), depth - 1);
        QTRY_VERIFY(!screenItem());
    }
};

int main(int argc, char **argv) { return runScreenTest<TestPlayerScreenUi>(argc, argv); }
#include "tst_player_screen_ui.moc"
