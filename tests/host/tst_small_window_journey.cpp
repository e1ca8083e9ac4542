// Layouts that fit their window, in the built app in a real window (Xvfb, a window manager,
// keys sent by xdotool, geometry read through the app's focus probe):
// - a poster of the grid's first column, reached by arrows after the grid has scrolled, is drawn
//   whole (its glow too) inside the grid's viewport, not cut at the left or top edge;
// - at 800 by 600 the top bar's breadcrumb and "Current list: …" lie apart inside the bar, and
//   the film search field, the heading and the posters stay inside the poster grid's column.
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "real_window_app.h"
#include "screen_media_server.h"

#include <QtTest>

namespace {
const QString kCategory = QStringLiteral("Cine Clasico Europeo de Autor");
const QString kListName = QStringLiteral("Lista Familiar de Peliculas y Series");

// `inner` lies whole inside `outer` (scene rectangles as the probe gives them, whole pixels).
bool inside(const QRect &inner, const QRect &outer)
{
    return !inner.isEmpty() && inner.left() >= outer.left() && inner.top() >= outer.top()
           && inner.x() + inner.width() <= outer.x() + outer.width() && inner.y() + inner.height() <= outer.y() + outer.height();
}
QString text(const QRect &r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }
} // namespace

class TestSmallWindowJourney : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    RealWindowApp m_app;

    QString walk(const char *key, const QString &target, int steps = 12, bool prefix = false) { return m_app.walk(key, target, steps, prefix); }
    // The rect of a named item once it has stopped moving (a highlighted poster grows for 200 ms).
    QRect settledRect(const QString &name)
    {
        QRect last = m_app.itemRect(name);
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(100);
            const QRect now = m_app.itemRect(name);
            if (now == last)
                return now;
            last = now;
        }
        return last;
    }
    // From the first poster: down until the grid has scrolled, then up to the first poster again.
    void scrollDownAndBackToTheFirstPoster(int rowsDown)
    {
        for (int i = 0; i < rowsDown; ++i)
            QVERIFY(m_app.pressAndSettle("Down").startsWith("posterCard_"));
        QCOMPARE(walk("Up", "posterCard_0", rowsDown + 2), QString("posterCard_0"));
    }
    // The focused poster's glow (drawn around the poster, scaled with it) inside the grid's viewport.
    void firstPosterDrawnWhole()
    {
        QCOMPARE(m_app.ask("focus"), QString("posterCard_0"));
        const QRect glow = settledRect("posterGlow");
        const QRect grid = m_app.itemRect("vodPosterGrid");
        QVERIFY2(inside(glow, grid), qPrintable("glow " + text(glow) + " grid " + text(grid)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        QVERIFY(m_media.makeHls("uno", 10));
        const QByteArray base = m_media.base().toUtf8();
        QByteArray list = "#EXTM3U\n#EXTINF:-1 group-title=\"Cultura\",Uno\n" + base + "/live/uno.m3u8\n";
        // Enough films for many rows of posters (no posters: each shows its placeholder).
        for (int i = 0; i < 30; ++i)
            list += "#EXTINF:-1 group-title=\"" + kCategory.toUtf8() + "\",Pelicula " + QByteArray::number(i) + "\n" + base
                    + "/live/uno.m3u8?film=" + QByteArray::number(i) + "\n";
        m_media.setText("/api/apps/iptv_player/device-playlists", "{\"success\":true,\"playlists\":[]}");
        m_media.setText("/mine.m3u", list);
        const IptvPlaylistModel mine{10, 0, kListName, m_media.base() + "/mine.m3u", QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
        QVERIFY(m_app.writePreferences({{"iptv_local_playlists", "[" + QString::fromUtf8(mine.toJsonText()) + "]"}}));
        QVERIFY2(m_app.start(m_media.base()), "the app's window never showed");
        QVERIFY(m_app.enterPlayerScreen());
        QCOMPARE(m_app.waitFor("focus", "channelRow_0", 30000), QString("channelRow_0"));
    }
    void cleanupTestCase() { m_app.stop(); }

    // Films of the category at the window's first size (1280 wide: several columns).
    void firstColumnPosterIsDrawnWholeAfterTheGridScrolled()
    {
        QVERIFY(walk("Left", "rail_", 6, true).startsWith("rail_"));
        QVERIFY(walk("Down", "rail_mode_movies") == "rail_mode_movies" || walk("Up", "rail_mode_movies") == "rail_mode_movies");
        QVERIFY(m_app.press("Return"));
        const QString category = "category_" + kCategory;
        QVERIFY(walk("Right", "category_", 2, true).startsWith("category_"));
        QVERIFY(walk("Down", category, 4) == category || walk("Up", category, 4) == category);
        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("Pelicula 0"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("posterCard_0"));
        firstPosterDrawnWhole();
        scrollDownAndBackToTheFirstPoster(4);
        firstPosterDrawnWhole();
    }

    void smallWindowKeepsTheTopBarAndTheGridApart()
    {
        QVERIFY(m_app.resize(800, 600));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.itemRect("topNavBar").width() == 800, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.ask("rect topBarMenuButton") != "none", 20000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.itemRect("vodPosterGrid").width() < 300, 20000);

        // The top bar: the breadcrumb's category and the list's name beside each other, both in
        // the bar, neither over the mode or the device chip.
        const QRect bar = m_app.itemRect("topNavBar");
        const QRect mode = m_app.itemRect("topBarMode");
        const QRect category = m_app.itemRect("topBarCategory");
        const QRect playlist = m_app.itemRect("topBarPlaylist");
        const QRect chip = m_app.itemRect("topBarDeviceChip");
        const QString where = QStringLiteral("bar %1, mode %2, category %3, list %4, chip %5")
                                  .arg(text(bar), text(mode), text(category), text(playlist), text(chip));
        QVERIFY2(inside(mode, bar) && inside(category, bar) && inside(playlist, bar) && inside(chip, bar), qPrintable(where));
        QVERIFY2(mode.x() + mode.width() <= category.x(), qPrintable(where));
        QVERIFY2(category.x() + category.width() <= playlist.x(), qPrintable(where));
        QVERIFY2(playlist.x() + playlist.width() <= chip.x(), qPrintable(where));

        // The poster grid's column: the heading and the search field inside it, one above the other,
        // clear of the rail.
        const QRect rail = m_app.itemRect("iconRail");
        const QRect area = m_app.itemRect("vodGridArea");
        const QRect heading = m_app.itemRect("vodHeading");
        const QRect search = m_app.itemRect("vodSearchField");
        const QString column = QStringLiteral("rail %1, grid area %2, heading %3, search %4")
                                   .arg(text(rail), text(area), text(heading), text(search));
        QVERIFY2(area.x() >= rail.x() + rail.width(), qPrintable(column));
        QVERIFY2(inside(heading, area) && heading.width() >= 100, qPrintable(column));
        QVERIFY2(inside(search, area), qPrintable(column));
        QVERIFY2(heading.y() + heading.height() <= search.y() || search.x() >= heading.x() + heading.width(), qPrintable(column));

        // Its first poster, reached by keys after the grid scrolled, is drawn whole there too.
        if (m_app.ask("focus") != "posterCard_0")
            QCOMPARE(walk("Right", "posterCard_0", 3), QString("posterCard_0"));
        scrollDownAndBackToTheFirstPoster(3);
        firstPosterDrawnWhole();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestSmallWindowJourney t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_small_window_journey.moc"
