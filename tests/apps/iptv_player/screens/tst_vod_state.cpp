// The on-demand side's state: the view the videoclub shows, series grouping and the open
// series' fix-up, resume points and the continue row, title details, download states and
// the recordings workspace's texts.
#include "apps/iptv_player/screens/player/vod/movie_details.h"
#include "apps/iptv_player/screens/player/vod/recording_file_text.h"
#include "apps/iptv_player/screens/player/vod/series_grouping.h"
#include "apps/iptv_player/screens/player/vod/stored_items_model.h"
#include "apps/iptv_player/screens/player/vod/videoclub_view.h"
#include "apps/iptv_player/screens/player/vod/vod_progress.h"
#include "apps/iptv_player/services/iptv_download_manager.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "loopback_http_server.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using Kind = VideoclubView::Kind;

namespace {
// The category is "Cine" unless a test names another. Passing std::nullopt makes a title without a
// category, which is not the same as leaving the argument out.
IptvChannelModel title(const QString &name, const QString &type, std::optional<QString> category = QStringLiteral("Cine"),
                       std::optional<QString> logo = std::nullopt)
{
    IptvChannelModel c = channel(name, std::move(category), type);
    c.logoUrl = std::move(logo);
    return c;
}

// The default category is "Drama", which some tests choose by name afterwards.
IptvChannelModel series(const QString &name, std::optional<QString> category = QStringLiteral("Drama"))
{
    return title(name, IptvChannelModel::kTypeSeries, std::move(category));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and renames it on commit, so a listing does not meet a
    // half-written file under the final name.
    QSaveFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    QVERIFY(f.commit());
}
} // namespace

class TestVodState : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name: it runs first and adds
    // the rows, and the test then runs once per row.
    void viewChoice_data();
    void viewChoice();
    void gridColumns();
    void parseName_data();
    void parseName();
    void groupingFormsSeriesInFirstOccurrenceOrder();
    void movieDetails_data();
    void movieDetails();
    void progressLoaderKeepsPositiveIntegersInSortedOrder();
    void progressText();
    void continueRowFollowsModeAndWholeList();
    void seriesFixUpInBuild();
    void seriesSearchOnlyFiltersNames();
    void longListGroupsOnAWorker();
    void playVodOpensPlayerWithFreshTracksAndStart();
    void downloadStates();
    void recordingNameAndDate_data();
    void recordingNameAndDate();
    void sizeText_data();
    void sizeText();
    void scheduleLiveDot_data();
    void scheduleLiveDot();
    void recordingsListFilterAndConfirmation();
    void lockedTitlesAskForThePin();
    void everyWayOutOfThePlayerReadsTheResumePoints_data();
    void everyWayOutOfThePlayerReadsTheResumePoints();
    void theSleepTimersEndClosesThePlayer();
    void favouriteButtonTogglesOneEntry_data();
    void favouriteButtonTogglesOneEntry();
    void recordingInProgressIsMarkedAndItsDeleteStopsIt();
};

// The rows show an order of precedence: an open player with an active title wins, then the
// recordings mode. After that a phone goes by its level, and the desktop by category and search
// text.
void TestVodState::viewChoice_data()
{
    QTest::addColumn<bool>("playerOpen");
    QTest::addColumn<bool>("hasActive");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("category"); // "-" for none
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("phone");
    QTest::addColumn<int>("level");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("player") << true << true << "Movies" << "Inicio" << "" << false << 0 << Kind::Player;
    // A player without an active title has nothing to show, so the choice goes on as if it were
    // closed: desktop, "Inicio" and no search give the home catalogue.
    QTest::newRow("player needs an active title") << true << false << "Movies" << "Inicio" << "" << false << 0 << Kind::HomeCatalogue;
    QTest::newRow("player over recordings") << true << true << "Grabaciones" << "-" << "" << false << 0 << Kind::Player;
    QTest::newRow("recordings") << false << true << "Grabaciones" << "-" << "" << false << 0 << Kind::Recordings;
    // The recordings mode takes no notice of the phone layout or its level.
    QTest::newRow("recordings on a phone") << false << false << "Grabaciones" << "-" << "" << true << 1 << Kind::Recordings;
    QTest::newRow("home") << false << false << "Series" << "Inicio" << "" << false << 0 << Kind::HomeCatalogue;
    // A search text is enough to leave the home catalogue for the grid, although the category is
    // still "Inicio".
    QTest::newRow("home searched") << false << false << "Series" << "Inicio" << "dr" << false << 0 << Kind::DesktopGrid;
    // Level 0 on a phone is the list of categories, even with "Inicio" chosen; the home catalogue
    // needs level 1 or 2.
    QTest::newRow("home phone level 0") << false << false << "Movies" << "Inicio" << "" << true << 0 << Kind::PhoneCategories;
    QTest::newRow("home phone level 1") << false << false << "Movies" << "Inicio" << "" << true << 1 << Kind::HomeCatalogue;
    QTest::newRow("home phone level 2") << false << false << "Movies" << "Inicio" << "" << true << 2 << Kind::HomeCatalogue;
    QTest::newRow("phone grid") << false << false << "Movies" << "Cine" << "" << true << 1 << Kind::PhoneGrid;
    // In an ordinary category level 1 lists the titles and level 2 shows the chosen one.
    QTest::newRow("phone detail") << false << true << "Movies" << "Cine" << "" << true << 2 << Kind::PhoneDetail;
    // At level 0 a search does not change the view, unlike on the desktop.
    QTest::newRow("phone searched level 0") << false << false << "Movies" << "Inicio" << "x" << true << 0 << Kind::PhoneCategories;
    QTest::newRow("desktop grid") << false << true << "Movies" << "Cine" << "" << false << 0 << Kind::DesktopGrid;
    // The desktop does not look at the level, and a missing category is not taken for "Inicio".
    QTest::newRow("desktop without category") << false << false << "Movies" << "-" << "" << false << 2 << Kind::DesktopGrid;
}

void TestVodState::viewChoice()
{
    QFETCH(bool, playerOpen);
    QFETCH(bool, hasActive);
    QFETCH(QString, mode);
    QFETCH(QString, category);
    QFETCH(QString, search);
    QFETCH(bool, phone);
    QFETCH(int, level);
    QFETCH(Kind, kind);
    // A QString column has no clear way to say "no category", so the rows use "-" and it becomes
    // std::nullopt here.
    const std::optional<QString> cat = category == QLatin1String("-") ? std::nullopt : std::optional<QString>(category);
    QCOMPARE(VideoclubView::choose({playerOpen, hasActive, mode, cat, search, phone, level}), kind);
}

void TestVodState::gridColumns()
{
    // Width zero still gives one column, so the result can be used as a divisor before the layout
    // has a size.
    QCOMPARE(VideoclubView::gridColumns(0), 1);
    QCOMPARE(VideoclubView::gridColumns(100), 1);
    QCOMPARE(VideoclubView::gridColumns(166), 1);
    // The values fit the width divided by 166 and rounded up: 166 gives 1, 167 gives 2, and 1000 /
    // 166 = 6.02 gives 7.
    QCOMPARE(VideoclubView::gridColumns(167), 2);
    QCOMPARE(VideoclubView::gridColumns(1000), 7);
    // Without a category the heading names the mode, and "Movies" is shown in Spanish. With a
    // category its own name is used.
    QCOMPARE(VideoclubView::heading(QStringLiteral("Series"), std::nullopt), QStringLiteral("Series"));
    QCOMPARE(VideoclubView::heading(QStringLiteral("Movies"), std::nullopt), QStringLiteral("Películas"));
    QCOMPARE(VideoclubView::heading(QStringLiteral("Movies"), QStringLiteral("Cine")), QStringLiteral("Cine"));
}

// A name splits at its season and episode marker: the series stands before it, the episode title
// after it, and separators next to the marker are trimmed. Where nothing follows the marker, the
// title is "Episodio" and the episode number. Where no marker is recognised, the whole name is the
// series, at season 1 and episode 1.
void TestVodState::parseName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("series");
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("episode");
    QTest::addColumn<QString>("episodeTitle");
    QTest::newRow("SxxEyy") << "Show S01E02 Pilot" << "Show" << 1 << 2 << "Pilot";
    // The episode is read as a number, so 03 becomes 3 and the made-up title is "Episodio 3"
    // without the zero.
    QTest::newRow("NxM") << "show 1x03" << "show" << 1 << 3 << "Episodio 3";
    // The dash before the marker goes, but the letters keep their case. Bringing "SHOW" and "Show"
    // together is left to the grouping.
    QTest::newRow("T CAP with dash") << "SHOW - T1 CAP 4" << "SHOW" << 1 << 4 << "Episodio 4";
    QTest::newRow("TEMPORADA CAPITULO") << "Serie TEMPORADA 2 CAPITULO 10 Final" << "Serie" << 2 << 10 << "Final";
    // The word for the episode matches only without its accent. The season before it is then not
    // used either, so the name comes back whole with 1 and 1.
    QTest::newRow("accented word is no marker") << "Serie Temporada 2 Capítulo 10" << "Serie Temporada 2 Capítulo 10" << 1 << 1 << "Episodio 1";
    // A marker at the very start has no series name in front of it, so it is not treated as a
    // marker.
    QTest::newRow("no separator before") << "S01E01 Pilot" << "S01E01 Pilot" << 1 << 1 << "Episodio 1";
    QTest::newRow("dotted") << "Show.S02E05.Title" << "Show" << 2 << 5 << "Title";
    // Spaces may stand between the two halves of the marker, and the dash after it does not end up
    // in the episode title.
    QTest::newRow("space inside marker") << "Dark s3 e7 - Adiós" << "Dark" << 3 << 7 << "Adiós";
    // 99999999999 does not fit a 32-bit int, whose largest value is 2147483647, so the season
    // falls back to 1. The episode is still read as 2.
    QTest::newRow("overflow counts as 1") << "Big S99999999999E2" << "Big" << 1 << 2 << "Episodio 2";
    QTest::newRow("lower case") << "la casa t2cap3" << "la casa" << 2 << 3 << "Episodio 3";
    // Only the underscore next to the marker is removed; the one inside "La_Casa" belongs to the
    // name.
    QTest::newRow("underscore separator") << "La_Casa_T2CAP3" << "La_Casa" << 2 << 3 << "Episodio 3";
    QTest::newRow("trailing separator removed") << "Lost : S01E01" << "Lost" << 1 << 1 << "Episodio 1";
    // An empty name is accepted and gives an empty series name with the default numbers.
    QTest::newRow("empty") << "" << "" << 1 << 1 << "Episodio 1";
}

void TestVodState::parseName()
{
    QFETCH(QString, name);
    const SeriesGrouping::NameParts p = SeriesGrouping::parseName(name);
    // QTEST compares with the column of the given name in the current row, so the expected values
    // need no QFETCH.
    QTEST(p.seriesName, "series");
    QTEST(p.season, "season");
    QTEST(p.episode, "episode");
    QTEST(p.episodeTitle, "episodeTitle");
}

void TestVodState::groupingFormsSeriesInFirstOccurrenceOrder()
{
    // Items 0, 3 and 4 are one series written in three ways, with different case and markers. Item
    // 1 is a film and has to be left out.
    const QList<IptvChannelModel> items = {
        series(QStringLiteral("Show S01E02 Pilot"), QStringLiteral("A")),
        title(QStringLiteral("A film"), IptvChannelModel::kTypeMovies),
        series(QStringLiteral("Other S02E01")),
        title(QStringLiteral("show 1x03"), IptvChannelModel::kTypeSeries, QStringLiteral("B"), QStringLiteral("http://127.0.0.1:9/l.png")),
        series(QStringLiteral("SHOW - T1 CAP 4"), std::nullopt),
    };
    const QList<GroupedSeries> grouped = SeriesGrouping::group(items);
    QCOMPARE(grouped.size(), 2);
    const GroupedSeries &show = grouped.at(0);
    // The series takes the spelling of its first episode in the list, not that of "show" or
    // "SHOW".
    QCOMPARE(show.name, QStringLiteral("Show"));
    // Only the second episode of the three has a logo. The group takes it, although its first and
    // last episodes have none.
    QCOMPARE(show.logoUrl, std::optional<QString>(QStringLiteral("http://127.0.0.1:9/l.png")));
    QCOMPARE(show.category, QString()); // the last item decides, "" for none
    QCOMPARE(show.episodes.size(), 3);
    // All three episodes are in season 1, and a season is listed once however many episodes it
    // has.
    QCOMPARE(show.seasons(), QList<int>{1});
    // Episodes stay in list order, so index 1 is "show 1x03", which has no title of its own.
    QCOMPARE(show.episodes.at(1).title, QStringLiteral("Episodio 3"));
    // An episode carries its whole source entry and not only the parsed parts.
    QCOMPARE(show.episodes.at(0).channel, items.at(0));
    QCOMPARE(grouped.at(1).name, QStringLiteral("Other"));
    QVERIFY(!grouped.at(1).logoUrl);
    // The same over rows of a shared list.
    const IptvChannelList list(items);
    // The numbers are rows of the shared list. Row 1 is the film, so this overload has to skip it
    // as well.
    const QList<GroupedSeries> byRows = SeriesGrouping::group(list, {0, 1, 2, 3, 4});
    QCOMPARE(byRows.size(), 2);
    QCOMPARE(byRows.at(0).episodes.size(), 3);
}

// Titles recognised by words in their name get fixed details. Others get defaults, with the year
// taken from the name where it has one in brackets.
void TestVodState::movieDetails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("genres");
    QTest::newRow("row 6 by nadie") << "Nadie (2021) HD" << "2021" << "7.4" << "Acción • Suspense • Crimen";
    // The match ignores case and needs no year in the name: 2021 comes from the matched row
    // itself.
    QTest::newRow("row 6 by NOBODY") << "NOBODY" << "2021" << "7.4" << "Acción • Suspense • Crimen";
    // This name matches two rows, and the earlier one must win; otherwise the year would be 2021
    // and not 2010.
    QTest::newRow("row 1 before row 6") << "Knight and Day: nobody" << "2010" << "6.3" << "Acción • Comedia • Aventura";
    QTest::newRow("default with year") << "Película (1999)" << "1999" << "7.2" << "Acción • Drama • Suspense";
    QTest::newRow("default first year") << "X (1980) (2001)" << "1980" << "7.2" << "Acción • Drama • Suspense";
    // With no year in the name the default is 2022.
    QTest::newRow("default without year") << "Otra película" << "2022" << "7.2" << "Acción • Drama • Suspense";
}

void TestVodState::movieDetails()
{
    QFETCH(QString, name);
    const QVariantMap m = VideoclubController::_getMovieDetails(name);
    // QVariantMap keeps its keys sorted, so the expected list is alphabetical. Comparing the whole
    // list also catches an extra or a missing key.
    QCOMPARE(m.keys(), (QStringList{"description", "duration", "genres", "rating", "year"}));
    QTEST(m.value("year").toString(), "year");
    QTEST(m.value("rating").toString(), "rating");
    QTEST(m.value("genres").toString(), "genres");
    QVERIFY(!m.value("description").toString().isEmpty());
}

void TestVodState::progressLoaderKeepsPositiveIntegersInSortedOrder()
{
    QTemporaryDir dir;
    // A store of its own in a temporary folder, so entries saved by other tests cannot turn up in
    // the comparison.
    Preferences store(dir.filePath(QStringLiteral("p.json")));
    const QString p = VodProgress::kKeyPrefix;
    store.setInt(p + "http://127.0.0.1:9/movie/b.mp4", 30);
    store.setInt(p + "http://127.0.0.1:9/movie/a.mp4", 12);
    // The double slashes are part of the address and must come back unchanged, both in the entries
    // and in a lookup.
    store.setInt(p + "http://127.0.0.1:9//double//slash.mp4", 7);
    // Zero and negative seconds are no resume point, so loading drops them.
    store.setInt(p + "http://127.0.0.1:9/zero.mp4", 0);
    store.setInt(p + "http://127.0.0.1:9/negative.mp4", -5);
    // A text value is not converted, even when it reads like a number.
    store.setString(p + "http://127.0.0.1:9/text.mp4", QStringLiteral("40"));
    store.setInt(QStringLiteral("other_key"), 99);
    const VodProgress loaded = VodProgress::load(store);
    const QList<VodProgress::Entry> expected = {{"http://127.0.0.1:9//double//slash.mp4", 7},
                                                {"http://127.0.0.1:9/movie/a.mp4", 12},
                                                {"http://127.0.0.1:9/movie/b.mp4", 30}};
    QCOMPARE(loaded.entries(), expected);
    QCOMPARE(loaded.secondsFor("http://127.0.0.1:9//double//slash.mp4"), 7);
    // A dropped entry and an unknown address give the same answer, 0, which means starting from
    // the beginning.
    QCOMPARE(loaded.secondsFor("http://127.0.0.1:9/zero.mp4"), 0);
    QCOMPARE(loaded.secondsFor("http://127.0.0.1:9/absent.mp4"), 0);
    // Read again from the file (written at the end of this turn): the same order.
    store.flush();
    // A second object reads the file itself, so the result cannot come from the first one's
    // memory. The flush has to come before it, because writing is otherwise put off to the end of
    // the turn.
    Preferences again(store.filePath());
    QCOMPARE(VodProgress::load(again).entries(), expected);
}

void TestVodState::progressText()
{
    QCOMPARE(ContinueWatchingModel::progressText(59), QStringLiteral("Progreso: 0:59"));
    // Minutes do not turn into hours: 3725 = 62 * 60 + 5. The seconds are padded to two digits,
    // the minutes are not.
    QCOMPARE(ContinueWatchingModel::progressText(3725), QStringLiteral("Progreso: 62:05"));
    QCOMPARE(ContinueWatchingModel::progressText(60), QStringLiteral("Progreso: 1:00"));
}

void TestVodState::continueRowFollowsModeAndWholeList()
{
    // Declared first, so that it outlives the references to the screen and its controllers taken
    // from it below.
    PlayerScreenFixture f;
    const IptvChannelModel film = title(QStringLiteral("Film"), IptvChannelModel::kTypeMovies, QStringLiteral("Cine"));
    const IptvChannelModel other = title(QStringLiteral("Other film"), IptvChannelModel::kTypeMovies, QStringLiteral("Drama"));
    const IptvChannelModel episode = series(QStringLiteral("Show S01E01"));
    // This film is in the list, has the right type and gets a saved point, so its missing name is
    // what keeps it out of the row.
    IptvChannelModel unnamed = title(QString(), IptvChannelModel::kTypeMovies);
    unnamed.streamUrl = QStringLiteral("http://127.0.0.1:9/unnamed.mp4");
    f.setChannels(IptvChannelList({film, other, episode, unnamed}));
    Preferences &prefs = Preferences::instance();
    prefs.setInt(VodProgress::kKeyPrefix + episode.streamUrl, 100);
    prefs.setInt(VodProgress::kKeyPrefix + film.streamUrl, 59);
    prefs.setInt(VodProgress::kKeyPrefix + unnamed.streamUrl, 20);
    // A point whose title is no longer in the list has no card to show it on.
    prefs.setInt(VodProgress::kKeyPrefix + QStringLiteral("http://127.0.0.1:9/gone.mp4"), 20);
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Movies"));
    QCOMPARE(screen.videoclub()->viewKind(), Kind::HomeCatalogue);
    ContinueWatchingModel *cont = screen.videoclub()->continueWatching();
    // One of the four saved points is left: the episode belongs to the other mode, the unnamed
    // film has no name, and gone.mp4 is not listed.
    QCOMPARE(cont->count(), 1);
    QCOMPARE(cont->at(0).name, film.name);
    QCOMPARE(cont->data(cont->index(0), ContinueWatchingModel::ProgressTextRole).toString(), QStringLiteral("Progreso: 0:59"));
    // Category rows in order of first occurrence; the catalogue keeps them per list and mode.
    CatalogueRowsModel *rows = screen.videoclub()->catalogueRows();
    // The three films lie in two categories, and "Cine" leads because its first film comes before
    // the one in "Drama".
    QCOMPARE(rows->count(), 2);
    QCOMPARE(rows->rows().at(0).category, QStringLiteral("Cine"));
    // The counter goes up when the rows are replaced, so an equal count after the rebuild shows
    // that they were reused and the views on them not reset.
    const int built = rows->replaceCount();
    screen.rebuild();
    QCOMPARE(rows->replaceCount(), built);

    screen.liveList()->setCurrentMode(QStringLiteral("Series"));
    QCOMPARE(cont->count(), 1);
    QCOMPARE(cont->at(0).name, episode.name);

    // Played and closed: the new point shows once the player's back button reloads them.
    prefs.setInt(VodProgress::kKeyPrefix + episode.streamUrl, 3725);
    // The model keeps the seconds it has loaded, so a direct write to the preferences does not
    // show yet.
    QCOMPARE(cont->data(cont->index(0), ContinueWatchingModel::SecondsRole).toInt(), 100);
    // Closing rereads the points even though no player was opened in this test.
    screen.videoclub()->closePlayer(true);
    QCOMPARE(cont->data(cont->index(0), ContinueWatchingModel::SecondsRole).toInt(), 3725);
}

void TestVodState::seriesFixUpInBuild()
{
    PlayerScreenFixture f;
    // Alpha's episode of season 2 stands before the one of season 1, so list order and season
    // order disagree and the checks below can tell which one is used.
    f.setChannels(IptvChannelList({series(QStringLiteral("Alpha S02E01"), QStringLiteral("Drama")),
                                   series(QStringLiteral("Alpha S01E03"), QStringLiteral("Drama")),
                                   series(QStringLiteral("Beta 1x01"), QStringLiteral("Drama")),
                                   series(QStringLiteral("Gamma 1x01"), QStringLiteral("Comedia"))}));
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Series"));
    screen.liveList()->chooseCategory(QStringLiteral("Drama"), false);
    VideoclubController *vod = screen.videoclub();
    QCOMPARE(vod->viewKind(), Kind::DesktopGrid);
    QVERIFY(vod->selectedSeries());
    // No tile has been chosen: building the view selects the first listed series by itself.
    QCOMPARE(vod->selectedSeries()->name, QStringLiteral("Alpha"));
    QCOMPARE(vod->selectedSeason(), 1); // the lowest season, not the first episode's
    // The episode rows cover the selected season only, and S01E03 is the one episode of Alpha in
    // season 1.
    QCOMPARE(vod->episodeRowCount(), 1);
    // Gamma lies in "Comedia", so "Drama" has the two tiles Alpha and Beta.
    QCOMPARE(vod->seriesGrid()->count(), 2);
    // The panel's buttons act on the first episode in list order (season 2 here).
    QCOMPARE(vod->actionTarget()->name, QStringLiteral("Alpha S02E01"));

    // A chosen series stays while it is listed; another category falls back to its first.
    vod->chooseSeriesTile(1);
    // Tile 1 is Beta. The rebuild that follows must keep it and not fall back to Alpha, the first
    // in the list.
    QCOMPARE(vod->selectedSeries()->name, QStringLiteral("Beta"));
    screen.rebuild();
    QCOMPARE(vod->selectedSeries()->name, QStringLiteral("Beta"));
    screen.liveList()->chooseCategory(QStringLiteral("Comedia"), false);
    QCOMPARE(vod->selectedSeries()->name, QStringLiteral("Gamma"));

    // A search with nothing listed leaves no series and the empty text.
    screen.liveList()->setSearchText(QStringLiteral("zzz"));
    QVERIFY(!vod->selectedSeries());
    QVERIFY(vod->isContentEmpty());
    QCOMPARE(vod->emptyText(), QStringLiteral("Sin series disponibles"));
}

void TestVodState::seriesSearchOnlyFiltersNames()
{
    PlayerScreenFixture f;
    // The first entry holds the search text only in its episode title, so a filter over whole
    // channel names would give three series and not two.
    f.setChannels(IptvChannelList({series(QStringLiteral("Alpha S01E01 Beta")), series(QStringLiteral("Beta S01E01")),
                                   series(QStringLiteral("Betamax 1x02"), QStringLiteral("Otra"))}));
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Series"));
    VideoclubController *vod = screen.videoclub();
    screen.liveList()->setSearchText(QStringLiteral("bet"));
    // An episode title alone does not keep a series; the search spans every category.
    QCOMPARE(vod->seriesGrid()->count(), 2);
    QCOMPARE(vod->seriesGrid()->at(0).name, QStringLiteral("Beta"));
    QCOMPARE(vod->seriesGrid()->at(1).name, QStringLiteral("Betamax"));
    // One more letter drops Beta, and the selection has to follow to the series that is left.
    screen.liveList()->setSearchText(QStringLiteral("betam"));
    QCOMPARE(vod->seriesGrid()->count(), 1);
    QCOMPARE(vod->selectedSeries()->name, QStringLiteral("Betamax"));
}

// A long list's first grouping runs on a worker: meanwhile the grid is neither listed nor
// "empty" and the open series stays; then the series show and the fix-up runs.
void TestVodState::longListGroupsOnAWorker()
{
    PlayerScreenFixture f;
    QList<IptvChannelModel> items;
    // Ten rows past the threshold, so the list is long enough to be grouped on the worker.
    const int episodes = int(VideoclubController::kWorkerGroupingRows) + 10;
    // i / 10 numbers the series and i % 10 + 1 the episode: rows 0 to 9 are episodes 1 to 10 of
    // "Serie 0", and row 10 begins "Serie 1".
    for (int i = 0; i < episodes; ++i)
        items.append(series(QStringLiteral("Serie %1 S01E%2").arg(i / 10).arg(i % 10 + 1)));
    f.setChannels(IptvChannelList(items));
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Series"));
    VideoclubController *vod = screen.videoclub();
    screen.liveList()->setSearchText(QStringLiteral("serie"));
    // These three checks run before the test returns to the event loop, while the result is still
    // outstanding. The QTRY_VERIFY after them lets it arrive.
    QVERIFY(vod->isGroupingSeries());
    QVERIFY(!vod->isContentEmpty());
    QCOMPARE(vod->seriesGrid()->count(), 0);
    QTRY_VERIFY(!vod->isGroupingSeries());
    // The division rounds up, since a last series with fewer than ten episodes still has a tile:
    // 25 rows would give (25 + 9) / 10 = 3.
    QCOMPARE(vod->seriesGrid()->count(), (episodes + 9) / 10);
    QVERIFY(vod->selectedSeries());
    QCOMPARE(vod->selectedSeries()->name, QStringLiteral("Serie 0"));
    // Cached: the next keystroke filters at once.
    screen.liveList()->setSearchText(QStringLiteral("serie 1"));
    QVERIFY(!vod->isGroupingSeries());
    // "serie 1" also matches "Serie 10", "Serie 11" and so on, so the exact count would depend on
    // the threshold.
    QVERIFY(vod->seriesGrid()->count() > 0);
}

void TestVodState::playVodOpensPlayerWithFreshTracksAndStart()
{
    PlayerScreenFixture f;
    const IptvChannelModel film = title(QStringLiteral("Film"), IptvChannelModel::kTypeMovies);
    f.setChannels(IptvChannelList({film}));
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Movies"));
    // These tracks belong to whatever played before. They must be gone when the film starts, or
    // the player would offer languages the film may not have.
    screen.playerArea()->_onPlayerTracksChanged({QStringLiteral("es")}, {QStringLiteral("en")});
    screen.videoclub()->_playVod(film, 30);
    QVERIFY(screen.videoclub()->isVodPlayerOpen());
    QCOMPARE(screen.videoclub()->viewKind(), Kind::Player);
    QCOMPARE(screen.playerArea()->startPositionSeconds(), 30);
    QVERIFY(screen.playerArea()->audioTracks().isEmpty());
    QCOMPARE(f.iptv->state().activeChannel->streamUrl, film.streamUrl);
    QCOMPARE(screen.videoclub()->backLabel(), QStringLiteral("Volver al Videoclub"));
    // Back closes the player.
    QCOMPARE(screen._handleBack(false), IptvPlayerScreenState::BackAction::ClosedVodPlayer);
    QVERIFY(!screen.videoclub()->isVodPlayerOpen());
    // The panel's play button starts at the title's resume point, not the last start.
    Preferences::instance().setInt(VodProgress::kKeyPrefix + film.streamUrl, 12);
    // The preference was written directly, so the controller has to read the points again before
    // the panel can start at 12.
    screen.videoclub()->_loadVodProgress();
    screen.videoclub()->playFromPanel();
    QCOMPARE(screen.playerArea()->startPositionSeconds(), 12);
    screen.videoclub()->closePlayer(false);
    // A given 0 wins over the saved 12: _playVod starts at the second it is handed and does not
    // look up the resume point.
    screen.videoclub()->_playVod(film, 0);
    QCOMPARE(screen.playerArea()->startPositionSeconds(), 0);
}

void TestVodState::downloadStates()
{
    PlayerScreenFixture f;
    QTemporaryDir downloads;
    // The manager is one object for the whole process, so it is pointed at a temporary folder here
    // and set back at the end of the test.
    IptvDownloadManager::instance().setDownloadsFolder(downloads.path());
    const IptvChannelModel film = title(QStringLiteral("Film"), IptvChannelModel::kTypeMovies);
    f.setChannels(IptvChannelList({film}));
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Movies"));
    screen.liveList()->chooseCategory(QStringLiteral("Cine"), false);
    VideoclubController *vod = screen.videoclub();
    QCOMPARE(vod->downloadState(), VideoclubController::DownloadState::NotDownloaded); // no subject
    screen.videoclub()->chooseFilmTile(0);
    // The active channel may follow the choice of the tile with a delay, and the label below needs
    // it as the button's subject.
    QTRY_VERIFY(f.iptv->state().activeChannel.has_value());
    QCOMPARE(vod->downloadLabel(), QStringLiteral("Descargar Película"));

    // A finished download of the same name: offered offline, played from its file.
    const QString file = downloads.filePath(QStringLiteral("Film_1.mp4"));
    // 2048 bytes, from which the size text below becomes "2 KB".
    writeFile(file, QByteArray(2048, 'x'));
    // A stored entry is the channel with its address replaced by the file's path. The address no
    // longer matches the film's, so the unchanged name is the link between the two.
    IptvChannelModel entry = film;
    entry.streamUrl = file;
    // The metadata file holds a JSON array of channels, here with a single entry.
    writeFile(downloads.filePath(IptvDownloadManager::metadataFileName()), "[" + entry.toJsonText() + "]");
    // waitFor runs the event loop until the coroutine has ended, so the state and the model can be
    // read straight afterwards.
    QCoro::waitFor(screen.recordings()->_loadDownloadedChannels());
    QCOMPARE(vod->downloadState(), VideoclubController::DownloadState::Downloaded);
    QCOMPARE(vod->downloadLabel(), QStringLiteral("Descargado (Ver Offline)"));
    QCOMPARE(screen.recordings()->downloadsModel()->count(), 1);
    QCOMPARE(screen.recordings()->downloadsModel()->get(0).value("sizeText").toString(), QStringLiteral("2 KB"));
    // The offline copy plays from the beginning, even where it was watched for a while before.
    Preferences::instance().setInt(VodProgress::kKeyPrefix + file, 40);
    // In the downloaded state the button plays the file and does not download it again.
    vod->activateDownloadButton();
    QCOMPARE(f.iptv->state().activeChannel->streamUrl, file);
    QCOMPARE(screen.playerArea()->startPositionSeconds(), 0);
    // The preferences object is shared by the whole process, so the point is taken out again.
    Preferences::instance().remove(VodProgress::kKeyPrefix + file);
    // The file lies inside the downloads folder: the engine gets it.
    QCOMPARE(screen.playerArea()->_playerStreamUrl(), file);
    IptvDownloadManager::instance().setDownloadsFolder(QString());
}

void TestVodState::recordingNameAndDate_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("date");
    // The moment is taken in local time, so the expected text is right in whatever time zone the
    // test runs.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1700000000000LL);
    // Day, month and hour go in as plain numbers; only the minute is padded to two digits.
    const QString news = QStringLiteral("%1/%2/%3 %4:%5")
                             .arg(t.date().day())
                             .arg(t.date().month())
                             .arg(t.date().year())
                             .arg(t.time().hour())
                             .arg(t.time().minute(), 2, 10, QLatin1Char('0'));
    QTest::newRow("recorder name") << "/r/News_1700000000000.ts" << "News" << news;
    // Only the last part is the time. The parts before it are joined with spaces, so a channel
    // name that contains underscores reads normally again.
    QTest::newRow("several parts") << "/r/La_1_HD_1700000000000.ts" << "La 1 HD" << news;
    // Without an underscore there is no time part to cut off, and the base name is used whole.
    QTest::newRow("no time part") << "/r/clip.ts" << "clip" << "";
    // The last part is left out of the name even when it is not a number; only the date stays
    // empty.
    QTest::newRow("time part not a number") << "/r/Canal_Plus_HD_abc.ts" << "Canal Plus HD" << "";
    // 17 digits fit a signed 64-bit integer, which holds values of up to 19, but the moment lies
    // outside the accepted range and gives no date text.
    QTest::newRow("out of range") << "/r/X_99999999999999999.ts" << "X" << "";
    // 24 digits do not fit a signed 64-bit integer, so here the number itself cannot be read.
    QTest::newRow("beyond int64") << "/r/X_999999999999999999999999.ts" << "X" << "";
    // The dot belongs to the folder, so it must not be taken for the start of an extension. Time 0
    // is a valid moment, the start of 1970 in UTC, and not a missing date.
    QTest::newRow("no extension") << "/r/a.b/News_0" << "News" << QDateTime::fromMSecsSinceEpoch(0).toString("d/M/yyyy H:mm");
    // The part after the underscore is empty: it is cut off like a time part but gives no date.
    QTest::newRow("empty last part") << "/r/News_.ts" << "News" << "";
}

void TestVodState::recordingNameAndDate()
{
    QFETCH(QString, path);
    QTEST(RecordingFileText::displayName(path), "name");
    QTEST(RecordingFileText::dateText(path), "date");
}

void TestVodState::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 KB";
    // 512 / 1024 = 0.5, which rounds up to 1. KB are shown without decimals.
    QTest::newRow("half a KB rounds up") << qint64(512) << "1 KB";
    // The limit itself still belongs to KB; MB begin one byte later.
    QTest::newRow("exactly 1024 KB") << qint64(1048576) << "1024 KB";
    // 1048577 / 1048576 is just over 1 and is shown with one decimal, as 1.0.
    QTest::newRow("just above") << qint64(1048577) << "1.0 MB";
    QTest::newRow("1.5 MB") << qint64(1572864) << "1.5 MB";
    // Sizes do not move on to a larger unit than MB here: 2147483648 / 1048576 = 2048.
    QTest::newRow("2 GB") << qint64(2147483648LL) << "2048.0 MB";
}

void TestVodState::sizeText()
{
    QFETCH(qint64, bytes);
    QTEST(RecordingFileText::sizeText(bytes), "text");
}

// A schedule counts as live when three things hold at once: it has started, the recorder is
// running, and the recorder's channel is the schedule's own, "La 1". The first row meets them all,
// and each later row breaks one.
void TestVodState::scheduleLiveDot_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("recorderChannel");
    QTest::addColumn<bool>("live");
    QTest::newRow("live") << true << true << "La 1" << true;
    QTest::newRow("other channel") << true << true << "La 2" << false;
    QTest::newRow("not started") << false << true << "La 1" << false;
    QTest::newRow("recorder idle") << true << false << "La 1" << false;
}

void TestVodState::scheduleLiveDot()
{
    QFETCH(bool, started);
    QFETCH(bool, recording);
    QFETCH(QString, recorderChannel);
    ScheduledRecording s;
    s.channelName = QStringLiteral("La 1");
    s.isRecordingStarted = started;
    QTEST(RecordingsController::isScheduleLive(s, recording, recorderChannel), "live");
}

void TestVodState::recordingsListFilterAndConfirmation()
{
    PlayerScreenFixture f;
    QTemporaryDir folder;
    // Points the recordings list at the temporary folder. The preference is removed at the end,
    // because the store is shared by the whole process.
    Preferences::instance().setString(QStringLiteral("iptv_custom_recordings_path"), folder.path());
    writeFile(folder.filePath(QStringLiteral("News_1700000000000.ts")), QByteArray(4096, 'x'));
    // This file must disappear from the list during the search, and it stays in the folder to the
    // end of the test.
    writeFile(folder.filePath(QStringLiteral("Sport_1700000000000.ts")), QByteArray(10, 'x'));
    IptvPlayerScreenState &screen = f.open();
    RecordingsController *rec = screen.recordings();
    rec->refreshArchived();
    // Listed on a worker: the spinner shows until the first listing ends, never after.
    QVERIFY(rec->isListingRecordings());
    QTRY_COMPARE(rec->archivedModel()->count(), 2);
    QVERIFY(!rec->isListingRecordings());
    rec->refreshArchived();
    QVERIFY(!rec->isListingRecordings());
    // Upper case against "News" shows that the filter ignores case.
    screen.liveList()->setSearchText(QStringLiteral("NEW"));
    QCOMPARE(rec->archivedModel()->count(), 1);
    QCOMPARE(rec->archivedModel()->get(0).value("name").toString(), QStringLiteral("News"));
    QCOMPARE(rec->archivedModel()->get(0).value("sizeText").toString(), QStringLiteral("4 KB"));

    // Played: the recording's file reaches the engine (it lies in the recordings folder).
    rec->playRecording(0);
    QVERIFY(screen.videoclub()->isVodPlayerOpen());
    const QString path = folder.filePath(QStringLiteral("News_1700000000000.ts"));
    // A recording is played as a channel built for it, in the category "Grabaciones".
    QCOMPARE(f.iptv->state().activeChannel->category, std::optional<QString>(QStringLiteral("Grabaciones")));
    QCOMPARE(screen.playerArea()->_playerStreamUrl(), QFileInfo(path).absoluteFilePath());
    screen.videoclub()->closePlayer(true);

    // Delete: nothing without the confirming answer; the file goes with it.
    rec->askDeleteRecording(0);
    QCOMPARE(rec->confirmation().value("title").toString(), QStringLiteral("Eliminar Grabación"));
    // The answer false ends the question and leaves the file alone, so the delete has to be asked
    // for again below.
    rec->answerConfirmation(false);
    QVERIFY(QFile::exists(path));
    rec->askDeleteRecording(0);
    rec->answerConfirmation(true);
    QVERIFY(!QFile::exists(path));
    // The Sport file is still in the folder. The count is 0 because the search text "NEW" still
    // applies and hides it.
    QTRY_COMPARE(rec->archivedModel()->count(), 0);
    Preferences::instance().remove(QStringLiteral("iptv_custom_recordings_path"));
}

void TestVodState::lockedTitlesAskForThePin()
{
    PlayerScreenFixture f;
    // The lock is on the category and not on one title, and the PIN is handed over as a digest.
    f.lock({"Adultos"}, pinDigest("1234"));
    const IptvChannelModel locked = title(QStringLiteral("Noche"), IptvChannelModel::kTypeMovies, QStringLiteral("Adultos"));
    f.setChannels(IptvChannelList({title(QStringLiteral("Día"), IptvChannelModel::kTypeMovies), locked}));
    // The saved point is what brings the locked film into the continue row later on.
    Preferences::instance().setInt(VodProgress::kKeyPrefix + locked.streamUrl, 90);
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Movies"));
    VideoclubController *vod = screen.videoclub();

    // Found by a search, which lists every category: the tile asks, nothing starts meanwhile.
    screen.liveList()->setSearchText(QStringLiteral("noche"));
    QCOMPARE(vod->filmGrid()->count(), 1);
    vod->chooseFilmTile(0);
    QVERIFY(screen.parentalGate()->isPinDialogOpen());
    // The title must not become active behind the dialog, or it could play before the PIN is
    // given.
    QVERIFY(!f.iptv->state().activeChannel);
    screen.parentalGate()->pinCancel();
    // qWait(0) lets queued work run, so a start set off by the cancel would show in the next
    // check.
    QTest::qWait(0);
    QVERIFY(!f.iptv->state().activeChannel);

    // The continue card asks before its dialog; with the PIN the dialog offers the saved second.
    screen.liveList()->setSearchText(QString());
    // The locked film has its card in spite of the lock, which acts only when the card is chosen.
    QCOMPARE(vod->continueWatching()->count(), 1);
    vod->chooseContinueCard(0);
    QVERIFY(screen.parentalGate()->isPinDialogOpen());
    // The two dialogs come one after the other: the question about resuming has to wait until the
    // PIN is accepted.
    QVERIFY(!vod->isResumeDialogOpen());
    for (int d : {1, 2, 3, 4})
        screen.parentalGate()->pinKeyDigit(d);
    QTRY_VERIFY(vod->isResumeDialogOpen());
    QCOMPARE(vod->resumeDialogText(), QStringLiteral("¿Deseas reanudar \"Noche\" desde el segundo 90 o empezar desde el principio?"));
    vod->answerResumeDialog(0); // dismissed: nothing starts
    QVERIFY(!f.iptv->state().activeChannel);
    vod->chooseContinueCard(0); // unlocked for the screen's life: no second question
    QTRY_VERIFY(vod->isResumeDialogOpen());
    // Answer 2 resumes at the saved second, as the start position of 90 confirms.
    vod->answerResumeDialog(2);
    QCOMPARE(f.iptv->state().activeChannel->streamUrl, locked.streamUrl);
    QCOMPARE(screen.playerArea()->startPositionSeconds(), 90);
}

void TestVodState::everyWayOutOfThePlayerReadsTheResumePoints_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("its back button") << "button";
    QTest::newRow("Back") << "back";
    QTest::newRow("the rail's mode button") << "rail";
}

// The player saves where the title is while it plays; whichever way the player closes, playing
// the title again starts there, and the continue row shows it.
void TestVodState::everyWayOutOfThePlayerReadsTheResumePoints()
{
    QFETCH(QString, way);
    PlayerScreenFixture f;
    const IptvChannelModel film = title(QStringLiteral("Film"), IptvChannelModel::kTypeMovies);
    f.setChannels(IptvChannelList({film}));
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Movies"));
    VideoclubController *vod = screen.videoclub();
    // The panel's play button works on the active title, so this gives it the film to play.
    f.iptv->selectChannel(film);
    vod->playFromPanel();
    // Nothing is saved yet, so the first play starts at 0, and the 20 seen later can only come
    // from rereading the points.
    QCOMPARE(screen.playerArea()->startPositionSeconds(), 0);
    Preferences::instance().setInt(VodProgress::kKeyPrefix + film.streamUrl, 20); // as the player does

    // Each branch has to reread the points without further help from the test. The rail's button
    // asks for the mode that is already shown and must close the player all the same.
    if (way == QLatin1String("button"))
        vod->closePlayer(false);
    else if (way == QLatin1String("back"))
        QCOMPARE(screen._handleBack(false), IptvPlayerScreenState::BackAction::ClosedVodPlayer);
    else
        screen._railAction(QStringLiteral("mode_movies"), false);
    QVERIFY(!vod->isVodPlayerOpen());
    QCOMPARE(vod->resumePointFor(film.streamUrl), 20);
    QCOMPARE(vod->continueWatching()->count(), 1);
    // The continue row keeps its own copy of the seconds, so it is checked apart from the lookup
    // above.
    QCOMPARE(vod->continueWatching()->cards().first().seconds, 20);

    vod->playFromPanel();
    QCOMPARE(screen.playerArea()->startPositionSeconds(), 20);
}

// The sleep timer stops an on-demand title: the player mode ends with it, so the next tile
// opens its detail panel, not a player.
void TestVodState::theSleepTimersEndClosesThePlayer()
{
    PlayerScreenFixture f;
    // Two films are needed, one to be stopped and one to be chosen afterwards.
    f.setChannels(IptvChannelList({title(QStringLiteral("Uno"), IptvChannelModel::kTypeMovies),
                                   title(QStringLiteral("Dos"), IptvChannelModel::kTypeMovies)}));
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(QStringLiteral("Movies"));
    screen.liveList()->chooseCategory(QStringLiteral("Cine"), false);
    VideoclubController *vod = screen.videoclub();
    QCOMPARE(vod->filmGrid()->count(), 2);
    vod->chooseFilmTile(0);
    QTRY_COMPARE(f.iptv->state().activeChannel->name, QStringLiteral("Uno"));
    vod->playFromPanel();
    QCOMPARE(vod->viewKind(), Kind::Player);

    // Stops playback by a direct call, so the test does not have to wait for a timer.
    screen.playerTools()->_stopPlaybackAndClose();
    // Both the active title and the player mode must end. If the mode stayed, the next chosen
    // title would make an open player with an active title, and that is shown as the player, ahead
    // of the grid.
    QVERIFY(!f.iptv->state().activeChannel);
    QVERIFY(!vod->isVodPlayerOpen());

    vod->chooseFilmTile(1);
    QTRY_COMPARE(f.iptv->state().activeChannel->name, QStringLiteral("Dos"));
    QVERIFY(!vod->isVodPlayerOpen());
    QCOMPARE(vod->viewKind(), Kind::DesktopGrid);
}

void TestVodState::favouriteButtonTogglesOneEntry_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("series") << "Series" << false;
    QTest::newRow("series, signed in") << "Series" << true;
    QTest::newRow("film") << "Movies" << false;
}

// The panel's favourite button reads the favourites and toggles them: one entry per title,
// whatever flag the title had when the list was read; signed in, one request per change.
void TestVodState::favouriteButtonTogglesOneEntry()
{
    QFETCH(QString, mode);
    QFETCH(bool, signedIn);
    PlayerScreenFixture f;
    LoopbackHttpServer portal;
    if (signedIn) {
        // The portal confirms the same user as the one stored below, so the restored sign-in
        // holds.
        portal.routePrefixJson("/api/auth/validate", 200, "{\"success\":true,\"user\":{\"id\":7,\"username\":\"ana\"}}");
        portal.routePrefixJson("/api/apps/iptv_player/favorites", 200, "{}");
        // The portal's address, the token and the stored user have to be in place before the
        // AuthNotifier is created, since it restores the session on start.
        qputenv("VIREMO_PORTAL_URL", portal.baseUrl().toUtf8());
        f.secrets->setValue("auth_token", "tok-123");
        Preferences::instance().setString("auth_user", "{\"id\":7,\"username\":\"ana\"}");
        AuthNotifier::Options a;
        a.secrets = f.secrets;
        a.preferences = &Preferences::instance();
        a.restoreOnStart = true;
        f.auth = std::make_unique<AuthNotifier>(a);
        // The session is restored in the background, so its end is awaited before the sign-in is
        // checked.
        QVERIFY(waitUntil([&] { return !f.auth->isLoading(); }, 20000));
        QVERIFY(f.auth->isSignedIn());
        f.options.auth = f.auth.get();
        // The notifier is made anew because it gets its options on construction. The channels are
        // set and the screen opened only after this, so both use the signed-in one.
        f.iptv = std::make_unique<IptvNotifier>(f.options);
    }
    const bool seriesMode = mode == QLatin1String("Series");
    // Two episodes of one series form a single tile, and marking it must still add one favourite
    // and not one per episode.
    if (seriesMode)
        f.setChannels(IptvChannelList({series(QStringLiteral("Serie S01E01")), series(QStringLiteral("Serie S01E02"))}));
    else
        f.setChannels(IptvChannelList({title(QStringLiteral("Film"), IptvChannelModel::kTypeMovies)}));
    IptvPlayerScreenState &screen = f.open();
    screen.liveList()->setCurrentMode(mode);
    screen.liveList()->chooseCategory(seriesMode ? QStringLiteral("Drama") : QStringLiteral("Cine"), false);
    VideoclubController *vod = screen.videoclub();
    if (seriesMode) {
        QCOMPARE(vod->seriesGrid()->count(), 1);
        vod->chooseSeriesTile(0);
    } else {
        vod->chooseFilmTile(0);
    }
    QTRY_VERIFY(vod->hasSubject());
    QVERIFY(!vod->isTargetFavorite());

    // Created after the tile is chosen, so the signals from that choice are not counted as
    // presses.
    QSignalSpy panel(vod, &VideoclubController::panelChanged);
    // Four presses go on, off, on, off: the odd ones add the entry and the even ones remove it.
    // The second round would show a duplicate or a leftover from the first.
    for (int press = 1; press <= 4; ++press) {
        const bool favourite = press % 2 == 1;
        vod->toggleFavoriteOfTarget();
        QTRY_COMPARE(vod->isTargetFavorite(), favourite);
        QCOMPARE(f.iptv->state().favorites.size(), favourite ? 1 : 0);
        // At least one signal per press and not exactly one, as a single change may raise more.
        QVERIFY(panel.size() >= press); // the label follows each change
    }
    // The fourth press removed the favourite, so the local list is stored as an empty array, both
    // signed in and signed out.
    QCOMPARE(Preferences::instance().getString(QStringLiteral("iptv_local_favorites")).value_or(QString()), QStringLiteral("[]"));
    if (signedIn) {
        // The last request may still be on its way when the loop ends, so the count is awaited.
        QTRY_COMPARE(portal.requestsTo("/api/apps/iptv_player/favorites").size(), 4);
        QStringList methods;
        for (const auto &r : portal.requestsTo("/api/apps/iptv_player/favorites"))
            methods << QString::fromLatin1(r.method);
        // The order is checked along with the number, because a removal arriving before its
        // addition would leave the server with the wrong final state.
        QCOMPARE(methods, (QStringList{"POST", "DELETE", "POST", "DELETE"}));
    }
}

// The file the recorder is still writing is marked in the list; deleting it stops the recording
// before the file goes.
void TestVodState::recordingInProgressIsMarkedAndItsDeleteStopsIt()
{
    PlayerScreenFixture f;
    QTemporaryDir folder;
    Preferences::instance().setString(QStringLiteral("iptv_custom_recordings_path"), folder.path());
    writeFile(folder.filePath(QStringLiteral("News_1700000000000.ts")), QByteArray(4096, 'x'));
    LoopbackHttpServer source;
    // The source does not end by itself, so the recording goes on until the delete stops it.
    source.route("/live.ts", [](const LoopbackRequest &) {
        return LoopbackResponse::endlessPieces({QByteArray(4096, 'a')}, 10, "video/mp2t");
    });
    IptvPlayerScreenState &screen = f.open();
    RecordingsController *rec = screen.recordings();
    rec->refreshArchived();
    QTRY_COMPARE(rec->archivedModel()->count(), 1);
    // A file that is not being written carries no mark, even while it is the only one in the list.
    QCOMPARE(rec->archivedModel()->get(0).value("isRecording").toBool(), false);

    IptvRecorder &recorder = IptvRecorder::instance();
    // waitFor runs the event loop until the start is settled, and the result tells whether the
    // recorder really started.
    QVERIFY(QCoro::waitFor(recorder.startRecording(QStringLiteral("Directo"), source.url("/live.ts").toString())));
    QTRY_COMPARE(rec->archivedModel()->count(), 2);
    // The order of the rows is not assumed. The loop looks for the marked one, and the check
    // inside it fails if a second row is marked too.
    int writing = -1;
    for (int row = 0; row < 2; ++row) {
        if (rec->archivedModel()->get(row).value("isRecording").toBool()) {
            QCOMPARE(writing, -1);
            writing = row;
        }
    }
    QVERIFY(writing >= 0);
    QCOMPARE(rec->archivedModel()->get(writing).value("name").toString(), QStringLiteral("Directo"));
    // The path is read before the delete, because the row is gone afterwards.
    const QString path = rec->archivedModel()->get(writing).value("path").toString();

    rec->askDeleteRecording(writing);
    rec->answerConfirmation(true);
    // No retry: the recorder has to be idle and the file gone as soon as the answer returns.
    QVERIFY(!recorder.isRecording());
    QVERIFY(!QFile::exists(path));
    QTRY_COMPARE(rec->archivedModel()->count(), 1);
    QCOMPARE(rec->archivedModel()->get(0).value("isRecording").toBool(), false);
    // Gives a late write the time to create the file again, which the next check would then find.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(path)); // nothing wrote it back
    Preferences::instance().remove(QStringLiteral("iptv_custom_recordings_path"));
}

// Runs on a QCoreApplication without a window system, since these tests work on state objects and
// models and show no view.
QTEST_GUILESS_MAIN(TestVodState)
#include "tst_vod_state.moc"
