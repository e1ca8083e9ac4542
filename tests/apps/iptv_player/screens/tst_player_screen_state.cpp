// The player screen's state without a display: build derivation, layout classes, the
// Back chain, exit and fullscreen, the list models staying put on unrelated changes, and a
// channel started with one build.
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "core/navigation/navigator.h"
#include "core/platform/method_channel.h"
#include "core/platform/window_channel.h"
#include "core/qml_modules.h"
#include "core/utils/iptv_local_proxy.h"
#include "core/ui/text_editing_controller.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest>

using S = IptvPlayerScreenState;
// Lets QTest keep a whole channel list in a data column, which categoriesAndDefault_data() relies
// on through addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<IptvChannelModel>)

namespace {
// Reduces a list to its names in the same order, so one QCOMPARE checks both which channels are
// shown and how they are sorted, and a failure prints readable text.
QStringList names(const QList<IptvChannelModel> &items)
{
    QStringList out;
    for (const auto &c : items)
        out << c.name;
    return out;
}
// Makes one channel per entry, numbered from zero and all in the category "Cat". {radios, live}
// gives "ch0" as a radio and "ch1" as a live channel, so a test can set which types exist and in
// what order they arrive.
QList<IptvChannelModel> ofTypes(const QStringList &types)
{
    QList<IptvChannelModel> out;
    int i = 0;
    for (const QString &t : types)
        out << channel(QStringLiteral("ch%1").arg(i++), QStringLiteral("Cat"), t);
    return out;
}
} // namespace

// Each test opens its own PlayerScreenFixture, so screen and notifier state does not carry over
// between tests. The navigator, the method channel registry and the local proxy are reached
// through static accessors instead, so the tests that touch them measure relative to what they
// find or put things back. A slot ending in _data supplies the rows for the slot of the same name,
// which runs once per row.
class TestPlayerScreenState : public QObject
{
    Q_OBJECT

private slots:
    // Cases for the mode the screen moves to when the current one has no items. Where two types
    // compete, the expected one is listed last, so picking the type of the first item would fail:
    // {series, movies} from live must give movies.
    void modeFallback_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("parsing");
        QTest::addColumn<QString>("startMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("radios only, live -> radios") << QStringList{S::kModeRadios} << false << S::kModeLive << S::kModeRadios;
        // The same list as the row above, but still being parsed. Items of the current mode may
        // yet arrive, so the mode must not move until parsing is over.
        QTest::newRow("radios only while parsing stays") << QStringList{S::kModeRadios} << true << S::kModeLive << S::kModeLive;
        QTest::newRow("empty list stays") << QStringList{} << false << S::kModeLive << S::kModeLive;
        QTest::newRow("live without items -> movies first") << QStringList{S::kModeSeries, S::kModeMovies} << false << S::kModeLive << S::kModeMovies;
        QTest::newRow("movies without items -> live first") << QStringList{S::kModeRadios, S::kModeLive} << false << S::kModeMovies << S::kModeLive;
        QTest::newRow("series without items -> movies") << QStringList{S::kModeRadios, S::kModeMovies} << false << S::kModeSeries << S::kModeMovies;
        QTest::newRow("radios without items -> series") << QStringList{S::kModeSeries} << false << S::kModeRadios << S::kModeSeries;
        QTest::newRow("present mode stays") << QStringList{S::kModeRadios, S::kModeLive} << false << S::kModeRadios << S::kModeRadios;
        // Favourites and the guide are not channel types, so finding no item of that "type" in the
        // list is no reason to leave them.
        QTest::newRow("favourites never move") << QStringList{S::kModeRadios} << false << S::kModeFavorites << S::kModeFavorites;
        QTest::newRow("guide never moves") << QStringList{S::kModeRadios} << false << S::kModeEpg << S::kModeEpg;
    }
    void modeFallback()
    {
        QFETCH(QStringList, types);
        QFETCH(bool, parsing);
        QFETCH(QString, startMode);
        QFETCH(QString, expected);
        PlayerScreenFixture f;
        auto &s = f.open();
        QCOMPARE(s.liveList()->currentMode(), S::kModeLive); // initState
        // Set while the list is still empty, which moves no mode, so startMode is still in force
        // when setChannels publishes the items and the fallback is decided.
        s.liveList()->setCurrentMode(startMode);
        f.setChannels(ofTypes(types), parsing);
        QCOMPARE(s.liveList()->currentMode(), expected);
    }

    void categoriesAndDefault_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<IptvChannelModel>>("channels");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QString>("inForce");
        const QString live = S::kModeLive, radio = S::kModeRadios, movies = S::kModeMovies;
        // Upper case sorts before lower case by code unit, so "Zapping" (Z is 0x5A) comes before
        // "cine" (c is 0x63). A missing and an empty category share the single entry "Otros". By
        // code unit "Otros" would come before "Zapping", so its last place is a rule of its own
        // and not a result of the sort.
        QTest::newRow("code-unit order, Otros last")
            << live << QList<IptvChannelModel>{channel("a", "cine"), channel("b", "Zapping"), channel("c", std::nullopt), channel("d", "")}
            << QStringList{"Zapping", "cine", "Otros"} << "Zapping";
        // "Deportes" sorts first, yet the culture category is in force: in live mode a match on
        // the name beats the first place.
        QTest::newRow("live prefers culture")
            << live << QList<IptvChannelModel>{channel("a", "Deportes"), channel("b", "Documentales Cultura")}
            << QStringList{"Deportes", "Documentales Cultura"} << "Documentales Cultura";
        QTest::newRow("radio prefers action")
            << radio << QList<IptvChannelModel>{channel("a", "Música", radio), channel("b", "Acción Radio", radio)}
            << QStringList{"Acción Radio", "Música"} << "Acción Radio";
        QTest::newRow("no match: first")
            << live << QList<IptvChannelModel>{channel("a", "Zeta"), channel("b", "Alfa")} << QStringList{"Alfa", "Zeta"} << "Alfa";
        // "Inicio" belongs to no channel. It is put in front of the sorted categories, where
        // sorting alone would place it between "Acción" and "Drama" or after them, and it is the
        // one in force at the start.
        QTest::newRow("movies start at home")
            << movies << QList<IptvChannelModel>{channel("a", "Drama", movies), channel("b", "Acción", movies)}
            << QStringList{"Inicio", "Acción", "Drama"} << "Inicio";
        QTest::newRow("only other types: nothing")
            << radio << QList<IptvChannelModel>{channel("a", "X", radio)} << QStringList{"X"} << "X";
    }
    void categoriesAndDefault()
    {
        QFETCH(QString, mode);
        QFETCH(QList<IptvChannelModel>, channels);
        QFETCH(QStringList, categories);
        QFETCH(QString, inForce);
        PlayerScreenFixture f;
        auto &s = f.open();
        // The mode goes in before the channels, and each row's channels are of that mode, so the
        // fallback tested above leaves it alone and only the category choice is under test.
        s.liveList()->setCurrentMode(mode);
        f.setChannels(channels);
        QCOMPARE(s.liveList()->categories(), categories);
        QCOMPARE(s.liveList()->selectedCategoryText(), inForce);
    }

    // Without channels a type mode has no category at all, not even "Otros", and nothing selected.
    // Favourites differs: its one fixed category exists and is selected even when the list behind
    // it is empty.
    void emptyListShowsNothing()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        QVERIFY(s.liveList()->categories().isEmpty());
        QVERIFY(!s.liveList()->selectedCategory());
        QCOMPARE(s.liveList()->shownCount(), 0);
        s.liveList()->setCurrentMode(S::kModeFavorites);
        QCOMPARE(s.liveList()->categories(), QStringList{S::kCategoryFavorites});
        QCOMPARE(s.liveList()->selectedCategoryText(), S::kCategoryFavorites);
    }

    void shownItemsFollowCategoryAndSearchCrossesCategories()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("News One", "A"), channel("Sport", "A"), channel("news two", "B"), channel("Films", "B"),
                       channel("NEWS radio", "A", S::kModeRadios)});
        QCOMPARE(s.liveList()->selectedCategoryText(), QString("A"));
        QCOMPARE(names(s.liveList()->shownItems()), (QStringList{"News One", "Sport"}));
        // The category chosen here stays in force during the searches below. They ignore it, but
        // the last check needs it again.
        s.liveList()->chooseCategory("B", false);
        QCOMPARE(names(s.liveList()->shownItems()), (QStringList{"news two", "Films"}));
        // The query is trimmed but keeps its case, while matching ignores case: "  NEWS " is
        // stored as "NEWS" and finds both "News One" and "news two". Matches keep the order of the
        // channel list.
        s.liveList()->setSearchText("  NEWS ");
        QCOMPARE(s.liveList()->searchQuery(), QString("NEWS"));
        // Every category of the mode, not the other types.
        QCOMPARE(names(s.liveList()->shownItems()), (QStringList{"News One", "news two"}));
        s.liveList()->setSearchText("news o");
        QCOMPARE(names(s.liveList()->shownItems()), (QStringList{"News One"}));
        // "new" does not extend "news o", so the single match left from that step cannot be
        // narrowed further: "news two" has to come back.
        s.liveList()->setSearchText("new");
        QCOMPARE(names(s.liveList()->shownItems()), (QStringList{"News One", "news two"}));
        // An empty query ends the search and shows the category in force again, here "B", rather
        // than every channel of the mode.
        s.liveList()->setSearchText("");
        QCOMPARE(names(s.liveList()->shownItems()), (QStringList{"news two", "Films"}));
    }

    void searchNarrowingMatchesAFreshFilter()
    {
        // Typing narrows the previous matches; every step must equal a filter from scratch.
        PlayerScreenFixture f;
        auto &s = f.open();
        QList<IptvChannelModel> list;
        const QStringList words{"alpha", "alps", "beta", "alphabet", "gamma", "ALPINE", "pal"};
        // Ten channels for each of the seven words, spread over three categories. Seven and three
        // share no factor, so every word turns up in every category and a search that stayed
        // inside the selected one would miss matches.
        for (int i = 0; i < 70; ++i)
            list << channel(words[i % words.size()] + QString::number(i), QStringLiteral("C%1").arg(i % 3));
        f.setChannels(list);
        // The order of the queries matters. "a" to "alph" only narrows, "alph" to "al" widens
        // again, and "pa" to "l" is a jump: "pa" matches just the ten "pal" names, while "l" also
        // needs the "alpha", "alps", "alphabet" and "ALPINE" ones. "xyz" to "xy" starts from no
        // matches at all.
        for (const QString &q : {"a", "al", "alp", "alph", "al", "p", "pa", "l", "lp", "", "xyz", "xy"}) {
            s.liveList()->setSearchText(q);
            QStringList expected;
            if (QString(q).isEmpty()) {
                // With no query the expected list is the selected category alone. In the other
                // branch categories play no part.
                for (const auto &c : list)
                    if (c.category == s.liveList()->selectedCategory())
                        expected << c.name;
            } else {
                for (const auto &c : list)
                    if (c.name.toLower().contains(QString(q).toLower()))
                        expected << c.name;
            }
            QCOMPARE(names(s.liveList()->shownItems()), expected);
        }
    }

    void favouritesAndRecentsAreTheirOwnLists()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("a", "X"), channel("b", "Y")});
        // A copy of the current state is changed and published whole, so the channels stay as they
        // were. None of the favourites or recents is among those channels, which shows that these
        // modes read their own lists and do not filter the main one.
        IptvState st = f.iptv->state();
        st.favorites = {channel("fav", "Z")};
        st.recents = {channel("r1", std::nullopt), channel("r2", "Q")};
        f.iptv->publishForTesting(st);
        s.liveList()->setCurrentMode(S::kModeFavorites);
        QCOMPARE(names(s.liveList()->shownItems()), QStringList{"fav"});
        QCOMPARE(s.liveList()->categoryCount(S::kCategoryFavorites), 1);
        s.liveList()->setCurrentMode(S::kModeRecents);
        QCOMPARE(s.liveList()->categories(), QStringList{S::kCategoryRecents});
        // "r1" has no category and "r2" has another one, but both are listed under the single
        // recents category, in the order they were published.
        QCOMPARE(names(s.liveList()->shownItems()), (QStringList{"r1", "r2"}));
        s.liveList()->setCurrentMode(S::kModeEpg);
        // The guide shows nothing in the channel list and offers no categories, even though
        // channels are still loaded.
        QCOMPARE(s.liveList()->shownCount(), 0);
        QVERIFY(s.liveList()->categories().isEmpty());
    }

    void modelsStayPutOnUnrelatedChanges()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        QList<IptvChannelModel> list;
        for (int i = 0; i < 50; ++i)
            list << channel(QStringLiteral("c%1").arg(i), "A");
        f.setChannels(list);
        auto *model = s.liveList()->shownModel();
        // Both counters are read after setChannels, so the replacement caused by filling the list
        // is not counted. From here on any increase means that a model was rebuilt for a change
        // that did not concern it.
        const int resets = model->replaceCount();
        const int sidebarResets = s.liveList()->categoryModel()->replaceCount();
        QSignalSpy data(model, &QAbstractItemModel::dataChanged);
        // A tick-like change of a screen field, a playback error, and a channel start.
        s.playerArea()->setHasPlaybackError(true);
        s.playerArea()->setHasPlaybackError(false);
        s.liveList()->setSearchVisible(true);
        s.liveList()->_selectChannel(list[3]);
        QCOMPARE(model->replaceCount(), resets);
        QCOMPARE(s.liveList()->categoryModel()->replaceCount(), sidebarResets);
        QCOMPARE(data.size(), 1); // only the newly playing row
        // The first argument of dataChanged is the top-left index, so this pins the update to the
        // row of list[3] and not just to some row.
        QCOMPARE(data.first().at(0).value<QModelIndex>().row(), 3);
        QVERIFY(model->data(model->index(3), ShownChannelsModel::IsPlayingRole).toBool());
        // The number shown is the row plus one: row 3 carries number 4.
        QCOMPARE(model->data(model->index(3), ShownChannelsModel::NumberRole).toInt(), 4);
        // The same list published again is not re-derived.
        f.setChannels(f.iptv->state().channels);
        QCOMPARE(model->replaceCount(), resets);
    }

    // Switching channels must cost one build and one published state. If the new channel, the
    // recents and the clearing of old playback data were published or built separately, the counts
    // below would exceed one.
    void aClickOnARowBuildsAndPublishesOnce()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("a", "X"), channel("b", "X"), channel("c", "X")});
        s.liveList()->activateShownRow(0);
        // Activation is awaited rather than read back at once. Having an active channel here also
        // makes the dereference in the later wait valid.
        QTRY_VERIFY(f.iptv->state().activeChannel);
        // The player reported tracks and then a failure on the first channel.
        s.playerArea()->_onPlayerTracksChanged({"Español"}, {"English"});
        // Together with the reported tracks and the error, this leaves a full set of traces of
        // channel "a", so the checks at the end would notice if any of them survived the switch to
        // "b".
        s.chooseTrack(true, "Español");
        s.playerArea()->_onPlayerError();
        QVERIFY(s.playerArea()->hasPlaybackError());

        // Read only after the first channel is set up, so the difference covers the second click
        // alone.
        const int builds = s.buildCount();
        QList<IptvState> published;
        // Stores a copy of each state, since later ones replace it in the notifier. The lambda
        // writes to a local list while the connection's context is the test object, which outlives
        // this function, so the connection is cut by hand once the switch is done.
        const auto spy = connect(f.iptv.get(), &IptvNotifier::stateChanged, this, [&](const IptvState &st) { published << st; });
        s.liveList()->activateShownRow(1);
        QTRY_COMPARE(f.iptv->state().activeChannel->name, QStringLiteral("b"));
        disconnect(spy);
        QCOMPARE(s.buildCount() - builds, 1);
        // One state carries the new channel and the recents it heads.
        QCOMPARE(published.size(), 1);
        QCOMPARE(published[0].activeChannel->name, QStringLiteral("b"));
        QCOMPARE(published[0].recents.first().name, QStringLiteral("b"));
        // "b" was put in front of "a", which the first click had added: two entries, with the
        // newest first.
        QCOMPARE(published[0].recents.size(), 2);
        // ... and that build left nothing of the last channel behind.
        QVERIFY(!s.playerArea()->hasPlaybackError());
        QVERIFY(s.playerArea()->audioTracks().isEmpty());
        QVERIFY(s.playerArea()->subtitleTracks().isEmpty());
        QCOMPARE(s.playerArea()->_selectedAudioTrackText(), QString());
        QCOMPARE(s.playerArea()->_playerStreamUrl(), f.iptv->state().channels[1].streamUrl + ".m3u8");
    }

    void activeChannelChangeClearsPlaybackError()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("a", "X"), channel("b", "X")});
        s.liveList()->_selectChannel(f.iptv->state().channels[0]);
        s.playerArea()->setHasPlaybackError(true);
        f.iptv->selectChannel(f.iptv->state().channels[1]); // from elsewhere, not through the screen
        QVERIFY(!s.playerArea()->hasPlaybackError());
        // The live address in its HLS form.
        QCOMPARE(s.playerArea()->currentPlayableUrl(), f.iptv->state().channels[1].streamUrl + ".m3u8");
        // The channel the screen remembers must follow a change made directly on the notifier too.
        // Otherwise the next comparison against it would start from the wrong channel.
        QCOMPARE(s.playerArea()->lastActiveChannel(), f.iptv->state().activeChannel);
    }

    // The sizes sit on both sides of each border: the sidebar takes the full width below 768,
    // moves to a drawer below 1100, and the layout is wide from 1200. A phone is narrower than 900
    // with at least one side below 600, so 899x599 is one while 900x599 and 899x600 are not.
    void layoutClasses_data()
    {
        QTest::addColumn<qreal>("w");
        QTest::addColumn<qreal>("h");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<bool>("fullWidth");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<qreal>("sidebarWidth");
        QTest::addColumn<qreal>("listWidth");
        QTest::newRow("phone portrait") << 599.0 << 1000.0 << true << true << true << false << 220.0 << 260.0;
        QTest::newRow("899x599 phone") << 899.0 << 599.0 << true << true << false << false << 220.0 << 260.0;
        QTest::newRow("900x599 not phone") << 900.0 << 599.0 << false << true << false << false << 220.0 << 260.0;
        QTest::newRow("899x600 not phone") << 899.0 << 600.0 << false << true << false << false << 210.0 << 250.0;
        QTest::newRow("767 full width") << 767.0 << 1000.0 << false << true << true << false << 210.0 << 250.0;
        QTest::newRow("768 not full width") << 768.0 << 1000.0 << false << true << false << false << 210.0 << 250.0;
        QTest::newRow("1099 drawer") << 1099.0 << 1000.0 << false << true << false << false << 220.0 << 260.0;
        QTest::newRow("1100 no drawer") << 1100.0 << 1000.0 << false << false << false << false << 220.0 << 260.0;
        QTest::newRow("1199 not wide") << 1199.0 << 1000.0 << false << false << false << false << 220.0 << 260.0;
        QTest::newRow("1200 wide") << 1200.0 << 1000.0 << false << false << false << true << 300.0 << 330.0;
        // Wide, yet with the narrow 210 and 250 columns. In these rows a shorter side from 600 to
        // 768 gives those widths whatever the width class: here it is 720, while 1200x1000 gets
        // 300 and 330.
        QTest::newRow("1280x720 tablet-ish") << 1280.0 << 720.0 << false << false << false << true << 210.0 << 250.0;
        QTest::newRow("1920x1080") << 1920.0 << 1080.0 << false << false << false << true << 300.0 << 330.0;
    }
    void layoutClasses()
    {
        QFETCH(qreal, w);
        QFETCH(qreal, h);
        QFETCH(bool, phone);
        QFETCH(bool, drawer);
        QFETCH(bool, fullWidth);
        QFETCH(bool, wide);
        QFETCH(qreal, sidebarWidth);
        QFETCH(qreal, listWidth);
        PlayerScreenFixture f;
        auto &s = f.open();
        s.setViewSize(w, h);
        QCOMPARE(s.isPhone(), phone);
        QCOMPARE(s.isSidebarInDrawer(), drawer);
        QCOMPARE(s.isSidebarFullWidth(), fullWidth);
        QCOMPARE(s.isWide(), wide);
        QCOMPARE(s.categorySidebarWidth(), sidebarWidth);
        QCOMPARE(s.channelListWidth(), listWidth);
        // Only phone and desktop can come up here because no channel is active and multi-view is
        // off. With a channel playing, a landscape phone size such as 899x599 would show
        // fullscreen instead, as the next tests check.
        QCOMPARE(s.layoutKind(), phone ? S::LayoutKind::Phone : S::LayoutKind::Desktop);
        // List modes never put the sidebar in a drawer, and show none beside the list.
        s.liveList()->setCurrentMode(S::kModeFavorites);
        QVERIFY(!s.isSidebarInDrawer());
        QVERIFY(!s.showsCategorySidebar());
    }

    // Fullscreen wins over multi-view, and multi-view wins over the phone and desktop layouts. The
    // test switches the conditions on and off one at a time and looks at which layout surfaces.
    void layoutPrecedence()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("a", "X")});
        s.setViewSize(1280, 800);
        s.multiView()->setMultiView(true);
        QCOMPARE(s.layoutKind(), S::LayoutKind::MultiView);
        s._toggleNativeFullscreen(); // no active channel: fullscreen needs one
        QCOMPARE(s.layoutKind(), S::LayoutKind::MultiView);
        // The toggle above was remembered although it changed nothing visible, so an active
        // channel is now enough to bring fullscreen up.
        s.liveList()->_selectChannel(f.iptv->state().channels[0]);
        QCOMPARE(s.layoutKind(), S::LayoutKind::Fullscreen);
        // Turns the requested fullscreen off again, so that the one seen next can only come from
        // the window size.
        s._toggleNativeFullscreen();
        s.setViewSize(800, 500); // a phone turned to landscape with a channel playing
        QCOMPARE(s.layoutKind(), S::LayoutKind::Fullscreen);
        // In portrait the automatic fullscreen ends and multi-view, never switched off, shows
        // through even at phone size.
        s.setViewSize(500, 800);
        QCOMPARE(s.layoutKind(), S::LayoutKind::MultiView);
        s.multiView()->setMultiView(false);
        QCOMPARE(s.layoutKind(), S::LayoutKind::Phone);
    }

    // The fullscreen a landscape phone-sized window shows by itself: Back and the ✕ leave it
    // for the phone layout with the channel still playing; it comes back only after the window
    // has left that size.
    void landscapeFullscreenHasAWayOut()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("a", "X")});
        s.setViewSize(800, 500);
        s.liveList()->_selectChannel(f.iptv->state().channels[0]);
        QCOMPARE(s.layoutKind(), S::LayoutKind::Fullscreen);
        // Kept to compare after each way out: leaving fullscreen may change the layout but must
        // not stop or reload the stream.
        const QString playing = s.playerArea()->_playerStreamUrl();
        QVERIFY(!playing.isEmpty());
        s.handleBack();
        QCOMPARE(s.layoutKind(), S::LayoutKind::Phone);
        QCOMPARE(s.playerArea()->_playerStreamUrl(), playing);
        // This Back was used up by leaving fullscreen, so it must not also ask about leaving the
        // screen.
        QVERIFY(!s.isExitDialogOpen());
        s.setViewSize(820, 500); // still landscape and phone-sized: stays windowed
        QCOMPARE(s.layoutKind(), S::LayoutKind::Phone);
        s.setViewSize(500, 800);
        s.setViewSize(800, 500);
        QCOMPARE(s.layoutKind(), S::LayoutKind::Fullscreen);
        s.leaveFullscreen(); // the ✕
        QCOMPARE(s.layoutKind(), S::LayoutKind::Phone);
        QCOMPARE(s.playerArea()->_playerStreamUrl(), playing);
    }

    void workspaceByMode_data()
    {
        QTest::addColumn<QString>("mode");
        // Held as an int so that it compares directly with workspaceKindValue().
        QTest::addColumn<int>("kind");
        QTest::newRow("live") << S::kModeLive << int(S::WorkspaceKind::ChannelList);
        QTest::newRow("radios") << S::kModeRadios << int(S::WorkspaceKind::ChannelList);
        QTest::newRow("favourites") << S::kModeFavorites << int(S::WorkspaceKind::ChannelList);
        QTest::newRow("recents") << S::kModeRecents << int(S::WorkspaceKind::ChannelList);
        QTest::newRow("movies") << S::kModeMovies << int(S::WorkspaceKind::Videoclub);
        QTest::newRow("series") << S::kModeSeries << int(S::WorkspaceKind::Videoclub);
        QTest::newRow("recordings") << S::kModeRecordings << int(S::WorkspaceKind::Videoclub);
        QTest::newRow("guide") << S::kModeEpg << int(S::WorkspaceKind::EpgGrid);
    }
    void workspaceByMode()
    {
        QFETCH(QString, mode);
        QFETCH(int, kind);
        PlayerScreenFixture f;
        auto &s = f.open();
        // No channels are loaded, so the fallback does not interfere and even movies or series
        // stay the current mode.
        s.liveList()->setCurrentMode(mode);
        QCOMPARE(s.workspaceKindValue(), kind);
    }

    // Puts every layer that Back can undo in place at once, then goes back six times. Each press
    // must undo exactly one layer in a fixed order, so the first five peel off what was set up and
    // the sixth finds nothing left and asks about leaving.
    void backChainOrder()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("a", "X")});
        s.setViewSize(1280, 800);
        s.liveList()->_selectChannel(f.iptv->state().channels[0]);
        s._railAction("sidebar_multiview", false); // opens multi-view with the channel in its first slot
        QCOMPARE(s.multiView()->slot(0), f.iptv->state().activeChannel);
        s._toggleNativeFullscreen();
        s.videoclub()->setVodPlayerOpen(true);
        s.videoclub()->setSelectedSeries(GroupedSeries{"Serie", std::nullopt, "Drama", {}});
        s.liveList()->setCurrentMode(S::kModeEpg);
        // Typed through the controller and not set as the query, so the test also covers the link
        // between the two. Clearing the search must later empty both.
        s.liveList()->searchController()->setText("abc");
        QCOMPARE(s.liveList()->searchQuery(), QString("abc"));

        QList<S::BackAction> actions;
        for (int i = 0; i < 6; ++i)
            actions << s._handleBack(false);
        const QList<S::BackAction> expected{S::BackAction::LeftFullscreen, S::BackAction::LeftMultiView, S::BackAction::ClosedVodPlayer,
                                            S::BackAction::ClosedSeries,   S::BackAction::ClearedEpgSearch, S::BackAction::AskedExit};
        QCOMPARE(actions, expected);
        QVERIFY(s.multiView()->slot(0).has_value()); // multi-view keeps its slots
        QVERIFY(s.liveList()->searchQuery().isEmpty());
        QVERIFY(s.liveList()->searchController()->text().isEmpty());
        QVERIFY(s.isExitDialogOpen());

        // Back on the exit dialog counts as "not confirmed": the screen stays.
        QSignalSpy exited(&s, &S::exited);
        QCOMPARE(s._handleBack(false), S::BackAction::ClosedDialog);
        QVERIFY(!s.isExitDialogOpen());
        QCOMPARE(exited.size(), 0);
        // "Cancelar" keeps the screen; "Salir" leaves it.
        s.handleBack();
        QVERIFY(s.isExitDialogOpen());
        s.answerExitConfirmation(false);
        QCOMPARE(exited.size(), 0);
        s.handleBack();
        s.answerExitConfirmation(true);
        QTRY_COMPARE(exited.size(), 1);
    }

    void backWhileLoadingDoesNothingAndTheDialogFollowsParsing()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        QVERIFY(!s.isLoadingDialogVisible());
        f.setParsing(true);
        QVERIFY(s.isLoadingDialogVisible());
        // While parsing, Back is swallowed: it neither closes the loading dialog nor opens the
        // exit question behind it.
        QCOMPARE(s._handleBack(false), S::BackAction::Ignored);
        QVERIFY(!s.isExitDialogOpen());
        f.setParsing(false);
        QVERIFY(!s.isLoadingDialogVisible());
        // The stored dialog context must go along with the dialog, or the screen would still hold
        // a dialog that is no longer shown.
        QVERIFY(!s._loadingDialogContext());
        // A parse that starts and ends before anything is drawn leaves nothing behind.
        f.setParsing(true);
        f.setParsing(false);
        QVERIFY(!s.isLoadingDialogVisible());
    }

    // The argument of _handleBack decides whether focus is given back after the player closes:
    // true closes it silently, false asks for focus through focusRequested. Both runs return the
    // same action, so only the signal tells them apart.
    void phoneBackDoesNotRestoreFocus()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // The player mode shows a title: it ends when none is active.
        f.iptv->selectChannel(channel("Film", "Cine", IptvChannelModel::kTypeMovies));
        QSignalSpy focus(&s, &S::focusRequested);
        s.videoclub()->setVodPlayerOpen(true);
        QCOMPARE(s._handleBack(true), S::BackAction::ClosedVodPlayer);
        // The absence of a signal cannot be waited for, so a short pause gives a delayed focus
        // request time to show up before the count is checked.
        QTest::qWait(50);
        QCOMPARE(focus.size(), 0);
        s.videoclub()->setVodPlayerOpen(true);
        QCOMPARE(s._handleBack(false), S::BackAction::ClosedVodPlayer);
        QTRY_COMPARE(focus.size(), 1);
        // Outside "Series" focus goes back to the detail panel's play button.
        QCOMPARE(focus.first().at(0).toInt(), int(PlayerFocus::Target::DetailPlayButton));
    }

    void fullscreenToggleUsesTheWindowChannel()
    {
        QStringList calls;
        // Stands in for the window's native side and records the method names. It writes to the
        // local list by reference and the registry outlives this test, so the last line has to
        // remove it before the list goes out of scope.
        MethodChannelRegistry::instance().setHandler(QString::fromLatin1(WindowChannel::kName), [&](const QString &m, const QVariant &) {
            calls << m;
            return MethodCallResult::success();
        });
        PlayerScreenFixture f;
        auto &s = f.open();
        s._toggleNativeFullscreen();
        QVERIFY(s.isNativeFullscreen());
        s._toggleNativeFullscreen();
        QVERIFY(!s.isNativeFullscreen());
        // The screen's own flag flips at once, while the calls to the window may arrive later and
        // are waited for. Leaving fullscreen sends the same toggle as entering it, so the name
        // appears twice.
        QTRY_COMPARE(calls, (QStringList{"toggleFullScreen", "toggleFullScreen"}));
        MethodChannelRegistry::instance().setHandler(QString::fromLatin1(WindowChannel::kName), {});
    }

    void sidebarBackArrowLeavesWithoutAsking()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        Navigator *nav = Navigator::navigatorKey();
        const QUrl lobby = QmlModules::lobbyScreen();
        nav->push(lobby);
        nav->push(QmlModules::playerScreen());
        // The navigator is shared by the whole process and may already hold routes, so the check
        // is on the change in depth and not on a fixed number.
        const int depth = nav->depth();
        s.liveList()->_categorySidebarBack();
        // With the lobby underneath, the arrow just pops the player, and unlike Back it skips the
        // exit question.
        QCOMPARE(nav->depth(), depth - 1);
        QVERIFY(!s.isExitDialogOpen());
        // The only route left: the lobby replaces it.
        while (nav->depth() > 1)
            nav->pop();
        // With a single route there is nothing to pop to, so the arrow has to request a
        // replacement. The signal carries the address first and the page's properties second.
        QSignalSpy replaced(nav, &Navigator::replaceRequested);
        s.liveList()->_categorySidebarBack();
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.first().at(0).toUrl(), lobby);
        const QVariantMap props = replaced.first().at(1).toMap();
        QCOMPARE(props.value("fromMenu").toBool(), true);
        QCOMPARE(props.value("returnToPlayer").toBool(), false);
    }

    void disposeIsOnceAndAnswersOpenDialogs()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // The proxy only has to be running for this test; nothing is read from the source it is
        // given.
        QVERIFY(IptvLocalProxy::_instance().start("http://127.0.0.1:9/live.ts"));
        QVERIFY(IptvLocalProxy::_instance().isRunning());
        s.handleBack();
        QVERIFY(s.isExitDialogOpen());
        // Attached before dispose() because the open question is answered during that call. The
        // answer must be "no", so whoever waits for it is released without the exit being
        // confirmed.
        QSignalSpy answered(&s, &S::exitConfirmationAnswered);
        s.dispose();
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().at(0).toBool(), false);
        QVERIFY(s.isDisposed());
        QVERIFY(!IptvLocalProxy::_instance().isRunning()); // the LAN proxy ends with the screen
        s.dispose();
        // A disposed screen ignores the notifier.
        f.setChannels({channel("a", "X")});
        // The screen started without channels, so a count still at zero after the publish shows
        // that the new list was not taken in.
        QCOMPARE(s.liveList()->shownCount(), 0);
    }
};

int main(int argc, char **argv)
{
    // Runs before the application object exists, so code started later already finds the isolated
    // user directories.
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestPlayerScreenState t;
    // The result of qExec becomes the exit code: zero when every test passed, anything else tells
    // the test runner of a failure.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_player_screen_state.moc"
