// The rail's actions and the player area's state: modes, drawer closing, type presence,
// reload fallbacks, multi-view's first slot, search toggling; the address handed to the
// player, the error panel, the player callbacks and the now/next cards.
#include "../player_screen_fixture.h"
#include "core/navigation/navigator.h"
#include "core/ui/text_editing_controller.h"
#include "test_helpers.h"

#include <QtTest/QtTest>

using S = IptvPlayerScreenState;

namespace {
// The values fill the model by position, so a change in its field order must be followed here. The
// fixed date keeps the entries the same on every run.
IptvPlaylistModel playlist(qint64 id, const QString &name, const QString &url)
{
    return IptvPlaylistModel{id, 0, name, url, QDateTime(QDate(2026, 1, 1), QTime(0, 0))};
}
} // namespace

// Drives the screen's state object directly, with no window. Each test opens its own
// PlayerScreenFixture, publishes channels or lists through it, then calls the state's methods as
// the views would. The first half sends rail keys to _railAction and reads the results from the
// live list, the videoclub, the multi-view and the notifier. The second half selects a channel and
// reads what the player area derives from it. Checks with QTRY wait for results that may arrive
// later; plain ones require the result at once.
class TestPlayerScreenRailAndArea : public QObject
{
    Q_OBJECT
private slots:
    void typePresence()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        // Nothing loaded: every type is offered.
        for (const QString &t : {S::kModeLive, S::kModeMovies, S::kModeSeries, S::kModeRadios})
            QVERIFY(s.liveList()->_isTypePresent(t));
        // The second argument marks the list as still parsing. Radios are missing from these
        // channels, yet must count as present until setParsing(false), since they could still
        // arrive.
        f.setChannels({channel("A", "News"), channel("M", "Cine", IptvChannelModel::kTypeMovies)}, true);
        QVERIFY2(s.liveList()->_isTypePresent(S::kModeRadios), "while parsing every type counts as present");
        f.setParsing(false);
        QVERIFY(s.liveList()->_isTypePresent(S::kModeLive));
        QVERIFY(s.liveList()->_isTypePresent(S::kModeMovies));
        QVERIFY(!s.liveList()->_isTypePresent(S::kModeRadios));
        QVERIFY(!s.liveList()->_isTypePresent(S::kModeSeries));
    }

    // One row per rail key with the state expected afterwards. closesDrawer is the value
    // _railAction must return when it is called from inside a drawer.
    void railActions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("category"); // "-" for none, "=" for unchanged
        // -1 means the level must stay as it was before the action.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("closesDrawer");
        QTest::newRow("channels") << "mode_channels" << false << S::kModeLive << "=" << -1 << false;
        QTest::newRow("movies desktop") << "mode_movies" << false << S::kModeMovies << "=" << 1 << true;
        // The same key leads to different levels by layout: films and series go to 0 on a phone
        // but to 1 on the desktop.
        QTest::newRow("movies phone") << "mode_movies" << true << S::kModeMovies << "=" << 0 << true;
        QTest::newRow("series desktop") << "mode_series" << false << S::kModeSeries << "=" << 1 << true;
        QTest::newRow("series phone") << "mode_series" << true << S::kModeSeries << "=" << 0 << true;
        QTest::newRow("radios") << "mode_radios" << false << S::kModeRadios << "=" << -1 << false;
        QTest::newRow("epg") << "mode_epg" << false << S::kModeEpg << "-" << -1 << true;
        QTest::newRow("favorites") << "mode_favorites" << false << S::kModeFavorites << S::kCategoryFavorites << 1 << true;
        QTest::newRow("recents") << "mode_recents" << true << S::kModeRecents << S::kCategoryRecents << 1 << true;
        QTest::newRow("recordings") << "mode_recordings" << false << S::kModeRecordings << "-" << 1 << true;
        // The sidebar rows expect Live because that is the mode the screen starts in: these keys
        // must not change it.
        QTest::newRow("settings") << "sidebar_settings" << false << S::kModeLive << "=" << -1 << true;
        QTest::newRow("account") << "sidebar_account" << false << S::kModeLive << "=" << -1 << true;
        QTest::newRow("parental") << "sidebar_parental" << false << S::kModeLive << "=" << -1 << false;
        QTest::newRow("language") << "sidebar_language" << false << S::kModeLive << "=" << -1 << false;
    }
    void railActions()
    {
        QFETCH(QString, key);
        QFETCH(bool, phone);
        QFETCH(QString, mode);
        QFETCH(QString, category);
        QFETCH(int, level);
        QFETCH(bool, closesDrawer);
        PlayerScreenFixture f;
        S &s = f.open();
        // 400x800 gives the phone layout and 1280x720 the desktop one. The size has to be set
        // before the action, because the level chosen for films and series depends on it.
        s.setViewSize(phone ? 400 : 1280, phone ? 800 : 720);
        // Every type present, so no mode falls back.
        f.setChannels({channel("A", "News"), channel("M", "Cine", IptvChannelModel::kTypeMovies),
                       channel("S", "Drama", IptvChannelModel::kTypeSeries), channel("R", "Pop", IptvChannelModel::kTypeRadios)});
        // Read before the action, as the rows with level -1 are compared with this value.
        const int levelBefore = s.mobileVodLevel();
        // Created after the channels are published, so that it counts only mode changes caused by
        // the actions below.
        QSignalSpy modeChanged(s.liveList(), &LiveChannelListController::currentModeChanged);

        // The action runs twice, first as if from a drawer and then from outside one, so the state
        // checks below see the result of both calls.
        QCOMPARE(s._railAction(key, true), closesDrawer);
        QCOMPARE(s._railAction(key == "sidebar_search" ? "mode_channels" : key, false), false); // never outside a drawer
        QCOMPARE(s.liveList()->currentMode(), mode);
        if (category == "-")
            QVERIFY(!s.liveList()->selectedCategory() || mode != S::kModeEpg);
        else if (category != "=")
            QCOMPARE(s.liveList()->selectedCategory().value_or(QString()), category);
        // For "movies phone" the expected level is 0; for "radios" it is -1, so the value read
        // before the action is used instead.
        QCOMPARE(s.mobileVodLevel(), level < 0 ? levelBefore : level);
        if (mode == S::kModeMovies || mode == S::kModeSeries || mode == S::kModeLive || mode == S::kModeRadios)
            QVERIFY(!s.videoclub()->isVodPlayerOpen());
        // The views hear of a new mode, and only of a new one.
        QCOMPARE(modeChanged.count() > 0, mode != S::kModeLive);
    }

    void channelsAndRadiosClearTheCategory()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        f.setChannels({channel("A", "News"), channel("B", "Sport"), channel("R", "Pop", IptvChannelModel::kTypeRadios)});
        // Sport is chosen because it is not the first category. With News, a choice that was never
        // cleared would look the same as the first category being put in force again.
        s.liveList()->chooseCategory("Sport", false);
        QCOMPARE(s.liveList()->selectedCategory().value_or(QString()), QString("Sport"));
        s._railAction("mode_radios", false);
        QCOMPARE(s.liveList()->currentMode(), S::kModeRadios);
        QCOMPARE(s.liveList()->selectedCategory().value_or(QString()), QString("Pop")); // build puts the first category in force
        s._railAction("mode_channels", false);
        // News and not Sport: the earlier choice is neither kept nor restored when the mode
        // returns to Live.
        QCOMPARE(s.liveList()->selectedCategory().value_or(QString()), QString("News"));
    }

    void moviesKeepTheCategoryAndSeriesClosesTheSeries()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        f.setChannels({channel("A", "News"), channel("M", "Cine", IptvChannelModel::kTypeMovies),
                       channel("S", "Drama", IptvChannelModel::kTypeSeries)});
        // Opened by hand, so that the check after the series action proves it was closed and not
        // merely closed from the start.
        s.videoclub()->setVodPlayerOpen(true);
        s._railAction("mode_series", false);
        QCOMPARE(s.liveList()->currentMode(), S::kModeSeries);
        QVERIFY(!s.videoclub()->selectedSeries());
        QVERIFY(!s.videoclub()->isVodPlayerOpen());
        // The live category does not carry over: the series mode starts on its home category.
        QCOMPARE(s.liveList()->selectedCategory().value_or(QString()), S::kCategoryHome);
        s._railAction("mode_movies", false);
        // "Inicio" is also a category of films: it stays.
        QCOMPARE(s.liveList()->selectedCategory().value_or(QString()), S::kCategoryHome);
    }

    void searchToggle()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        f.setChannels({channel("Uno", "News"), channel("Dos", "Sport")});
        // Starts at 0 so that the 1 expected below can only come from turning the search on.
        s.setMobileVodLevel(0);
        QCOMPARE(s._railAction("sidebar_search", true), true); // turning on closes the drawer
        QVERIFY(s.liveList()->isSearchVisible());
        QCOMPARE(s.mobileVodLevel(), 1);
        s.liveList()->setSearchText("dos");
        // The query may follow the typed text after a delay, so this check waits. The checks after
        // turning the search off do not wait: visibility, query and text must all be reset before
        // _railAction returns.
        QTRY_COMPARE(s.liveList()->searchQuery(), QString("dos"));
        QCOMPARE(s._railAction("sidebar_search", true), false); // turning off does not
        QVERIFY(!s.liveList()->isSearchVisible());
        QCOMPARE(s.liveList()->searchQuery(), QString());
        QCOMPARE(s.liveList()->searchController()->text(), QString());
    }

    void multiViewFillsTheFirstSlotOnce()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        const auto a = channel("A", "News");
        const auto b = channel("B", "News");
        f.setChannels({a, b});
        // Starts away from Live, so that the Live mode checked below is the action's own doing.
        s.liveList()->assignMode(S::kModeFavorites);
        // No active channel: the grid opens with empty slots.
        QCOMPARE(s._railAction("sidebar_multiview", true), true);
        QVERIFY(s.multiView()->isMultiView());
        QCOMPARE(s.liveList()->currentMode(), S::kModeLive);
        QVERIFY(!s.multiView()->slot(0));
        // The grid is left before each further action, so that every call is a fresh entry into
        // it.
        s.multiView()->setMultiView(false);
        f.iptv->selectChannel(a);
        // Any index but 0 would do: entering the grid must move the active slot back to the first,
        // where the active channel is placed.
        s.multiView()->setActiveSlotIndex(3);
        s._railAction("sidebar_multiview", false);
        QCOMPARE(s.multiView()->slot(0)->name, QString("A"));
        QCOMPARE(s.multiView()->activeSlotIndex(), 0);
        // A filled slot stays.
        s.multiView()->setMultiView(false);
        // B is now the active channel while slot 0 still holds A. Entering the grid again must not
        // overwrite A.
        f.iptv->selectChannel(b);
        s._railAction("sidebar_multiview", false);
        QCOMPARE(s.multiView()->slot(0)->name, QString("A"));
    }

    void playlistsClearsTheChannelAndOpensTheLobby()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        f.setChannels({channel("A", "News")});
        f.iptv->selectChannel(channel("A", "News"));
        Navigator *nav = Navigator::navigatorKey();
        // No view is attached to show the page, so the navigator's signal is the observable
        // result. The spy must exist before the action, or the request would be missed.
        QSignalSpy pushed(nav, &Navigator::pushRequested);
        s._railAction("sidebar_playlists", false);
        QVERIFY(!f.iptv->state().activeChannel);
        QCOMPARE(pushed.count(), 1);
        // The signal's first argument is the page address and the second the map of initial
        // properties.
        QCOMPARE(pushed.at(0).at(0).toUrl(), QUrl("qrc:/qml/screens/IptvLobbyScreen.qml"));
        const QVariantMap props = pushed.at(0).at(1).toMap();
        QCOMPARE(props.value("fromMenu").toBool(), true);
        // Tells the lobby that it was opened from the player, unlike an opening that passes false
        // here.
        QCOMPARE(props.value("returnToPlayer").toBool(), true);
    }

    void exitAsksForConfirmation()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        // The action only opens the dialog. Answering false closes it again and nothing else is
        // asked of the screen.
        s._railAction("sidebar_exit", false);
        QVERIFY(s.isExitDialogOpen());
        s.answerExitConfirmation(false);
        QVERIFY(!s.isExitDialogOpen());
    }

    void reloadFallbacks()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        // The branch taken is recognised by its log lines, so rewording one of these messages in
        // the app means changing it here too.
        LogCapture logs;
        // No playlists at all: the stored lists are loaded again.
        IptvState empty = f.iptv->state();
        // Both the lists and the active list must be gone to reach this branch. With lists left
        // but none active, the fallback selection tested next runs instead.
        empty.playlists.clear();
        empty.activePlaylist.reset();
        f.iptv->publishForTesting(empty);
        s._railAction("sidebar_reload", false);
        QVERIFY(logs.contains("[IPTV Player] Tap Recargar. activePlaylist: null, playlists count: 0"));
        QVERIFY(logs.contains("[IPTV Player] activePlaylist y state.playlists vacias. Cargando de BD..."));

        // No active list: the built-in DTT list wins over a private one listed first.
        logs.clear();
        IptvState lists = f.iptv->state();
        // The private list comes first on purpose: picking simply the first entry would choose "Mi
        // lista" and fail. Both addresses point at loopback, so loading them asks no other
        // machine.
        lists.playlists = {playlist(7, "Mi lista", "http://127.0.0.1:9/mine.m3u"),
                           playlist(1, "TDT Channels TV", "http://127.0.0.1:9/lists/tv.m3u")};
        lists.activePlaylist.reset();
        // The copied state may still be marked as loading after the previous step, so the flag is
        // cleared to give the fallback a settled state.
        lists.isLoading = false;
        f.iptv->publishForTesting(lists);
        s._railAction("sidebar_reload", false);
        QVERIFY(logs.contains("[IPTV Player] Tap Recargar. activePlaylist: null, playlists count: 2"));
        QVERIFY(logs.contains("[IPTV Player] Fallback: seleccionando playlist TDT Channels TV"));
        // The selection may complete after the action returns, so the name is polled; an absent
        // active list reads as an empty name meanwhile.
        QTRY_COMPARE(f.iptv->state().activePlaylist ? f.iptv->state().activePlaylist->name : QString(), QString("TDT Channels TV"));

        // An active list is refreshed.
        logs.clear();
        // Lets the parsing begun by the selection end first, so that the refresh starts from a
        // settled list.
        QTRY_VERIFY_WITH_TIMEOUT(!f.iptv->state().isParsing, 30000);
        s._railAction("sidebar_reload", false);
        QVERIFY(logs.contains("[IPTV Player] Ejecutando refreshActivePlaylist para TDT Channels TV"));
        // Waits for the refresh to finish too, so that it does not run on into the end of the
        // test, when the fixture is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!f.iptv->state().isParsing, 30000);
    }

    void favouriteStarFollowsTheFavourites()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        const auto a = channel("A", "News");
        f.setChannels({a});
        // Without an active channel the answer is false. The next check shows that selecting a
        // channel does not make it a favourite by itself.
        QVERIFY(!s._isActiveChannelFavorite());
        f.iptv->selectChannel(a);
        QVERIFY(!s._isActiveChannelFavorite());
        s._toggleActiveChannelFavorite();
        QTRY_VERIFY(s._isActiveChannelFavorite());
        s._toggleActiveChannelFavorite();
        QTRY_VERIFY(!s._isActiveChannelFavorite());
    }

    // ---------------------------------------------------------------- player area

    void addressHandedToThePlayer_data()
    {
        // The player column holds the address the player must receive; it is empty where the
        // address is refused, and errorPanel is then true.
        QTest::addColumn<QString>("streamUrl");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("player");
        QTest::addColumn<bool>("errorPanel");
        QTest::newRow("live ts with token") << "http://127.0.0.1:9/live/u/p/1.ts?token=x" << "Live TV"
                                            << "http://127.0.0.1:9/live/u/p/1.m3u8?token=x" << false;
        QTest::newRow("film") << "http://127.0.0.1:9/movie/u/p/1.mkv" << "Movies" << "http://127.0.0.1:9/movie/u/p/1.mkv" << false;
        QTest::newRow("radio") << "https://127.0.0.1:9/radio/stream" << "Radios" << "https://127.0.0.1:9/radio/stream" << false;
        // Network schemes other than http pass through unchanged, even for a live channel.
        QTest::newRow("rtsp") << "rtsp://127.0.0.1:9/s" << "Live TV" << "rtsp://127.0.0.1:9/s" << false;
        QTest::newRow("udp") << "udp://@239.0.0.1:1234" << "Live TV" << "udp://@239.0.0.1:1234" << false;
        QTest::newRow("video site") << "youtube://channel/abc" << "Live TV" << "youtube://channel/abc" << false;
        // From here on a list entry points at something local: a file address, a plain path, a
        // capture device or an engine source. None of them reaches the player, and the error panel
        // shows instead.
        QTest::newRow("file url in a list") << "file:///etc/passwd" << "Live TV" << "" << true;
        QTest::newRow("path in a list") << "/home/user/video.ts" << "Live TV" << "" << true;
        QTest::newRow("device") << "v4l2:///dev/video0" << "Live TV" << "" << true;
        QTest::newRow("engine source") << "av://lavfi:testsrc" << "Live TV" << "" << true;
    }
    void addressHandedToThePlayer()
    {
        QFETCH(QString, streamUrl);
        QFETCH(QString, type);
        QFETCH(QString, player);
        QFETCH(bool, errorPanel);
        PlayerScreenFixture f;
        S &s = f.open();
        // Before a channel is chosen the address is empty as well, but without an error. An empty
        // address alone therefore does not mean a refused one.
        QCOMPARE(s.playerArea()->_playerStreamUrl(), QString());
        QVERIFY(!s.playerArea()->_showsPlaybackError());
        IptvChannelModel c = channel("X", "News", type);
        // Replaces the fixture's own address, and must come before the channel is published and
        // selected below.
        c.streamUrl = streamUrl;
        f.setChannels({c});
        f.iptv->selectChannel(c);
        QCOMPARE(s.playerArea()->_playerStreamUrl(), player);
        QCOMPARE(s.playerArea()->_showsPlaybackError(), errorPanel);
    }

    void playerErrorShowsThePanelUntilAnotherChannel()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        const auto a = channel("A", "News");
        const auto b = channel("B", "News");
        f.setChannels({a, b});
        f.iptv->selectChannel(a);
        // Kept for the fullscreen check: the error hides the address in the live pane but must not
        // lose it, as the same text has to come back there.
        const QString url = s.playerArea()->_playerStreamUrl();
        QVERIFY(!url.isEmpty());
        s.playerArea()->_onPlayerError();
        QVERIFY(s.playerArea()->_showsPlaybackError());
        // The live pane removes the player: nothing plays.
        QCOMPARE(s.playerArea()->_playerStreamUrl(), QString());
        // The fullscreen layout lays the panel over the player instead.
        s._toggleNativeFullscreen();
        QCOMPARE(s.layoutKind(), S::LayoutKind::Fullscreen);
        QCOMPARE(s.playerArea()->_playerStreamUrl(), url);
        s._toggleNativeFullscreen();
        // Choosing a channel clears the error.
        f.iptv->selectChannel(b);
        QVERIFY(!s.playerArea()->_showsPlaybackError());
        // The new channel's address is already in its .m3u8 form, so the live rule applies again
        // as soon as the error is gone.
        QVERIFY(s.playerArea()->_playerStreamUrl().endsWith("/B.m3u8"));
    }

    void trackReportsAndProgress()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        s.playerArea()->_onPlayerTracksChanged({"English", "Spanish"}, {"French"});
        QCOMPARE(s.playerArea()->audioTracks(), QStringList({"English", "Spanish"}));
        QCOMPARE(s.playerArea()->subtitleTracks(), QStringList({"French"}));
        // Progress is stored under "iptv_vod_progress:" followed by the full address, so the same
        // film at another address has its own position.
        s.playerArea()->_onPlayerProgress("http://127.0.0.1:9/movie/1.mkv", 42);
        QTRY_COMPARE(Preferences::instance().getInt("iptv_vod_progress:http://127.0.0.1:9/movie/1.mkv").value_or(0), 42);
        // A player may still report after the screen is gone. Such a report must be ignored, so
        // "Late" does not replace the two tracks already held.
        s.dispose();
        s.playerArea()->_onPlayerTracksChanged({"Late"}, {});
        QCOMPARE(s.playerArea()->audioTracks(), QStringList({"English", "Spanish"}));
    }

    void aspectOfTheBoxes()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        // Two ratios with different defaults: the layout needs a number at all times and uses
        // 16:9, while the player gets an invalid value as long as no ratio has been chosen.
        QCOMPARE(s.playerArea()->_layoutAspectRatio(), 16.0 / 9.0);
        QVERIFY(!s.playerArea()->_playerAspectRatio().isValid());
        // Infinity cannot give a box a shape, so the layout falls back to 16:9, whereas a finite
        // 4:3 is used as it is by both.
        s.playerArea()->setAspectRatio(std::numeric_limits<double>::infinity());
        QCOMPARE(s.playerArea()->_layoutAspectRatio(), 16.0 / 9.0);
        s.playerArea()->setAspectRatio(4.0 / 3.0);
        QCOMPARE(s.playerArea()->_layoutAspectRatio(), 4.0 / 3.0);
        QCOMPARE(s.playerArea()->_playerAspectRatio().toDouble(), 4.0 / 3.0);
    }

    void liveGuideWithoutGuideData()
    {
        PlayerScreenFixture f;
        S &s = f.open();
        // With no channel selected there is no guide at all, not even the placeholder entries
        // checked below.
        QVERIFY(s.playerArea()->_liveGuide().isEmpty());
        const auto a = channel("La 1", "News");
        f.setChannels({a});
        f.iptv->selectChannel(a);
        // A fixed clock makes the time text predictable: 9 hours and 7 minutes must come out
        // padded as 09:07.
        s.playerArea()->setGuideClock([] { return QDateTime(QDate(2026, 3, 10), QTime(9, 7)); });
        const QVariantMap g = s.playerArea()->_liveGuide();
        // Without programme data the channel's name stands in for a title, the next entry has
        // dashes for its time, and the progress stays at 0.
        QCOMPARE(g.value("nowTitle").toString(), QString("Emisión en Directo: La 1"));
        QCOMPARE(g.value("nowTime").toString(), QString("09:07 (En directo)"));
        QCOMPARE(g.value("nextTime").toString(), QString("--:--"));
        QCOMPARE(g.value("progress").toDouble(), 0.0);
    }
};

// The application object is created before the tests and outlives them, because the QTRY checks
// process events while they wait. No window is opened, so the core application is enough.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestPlayerScreenRailAndArea t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_player_screen_rail_and_area.moc"
