// The player screen by remote alone, in a real window: the built app under Xvfb with a window
// manager, a loopback portal and guide, keys sent to the window by xdotool, and the focused
// control read through the app's focus probe. Each journey starts where the one before it ended:
// - search: the rail's "Buscar" hands the keys to the filter that appears; Escape leaves the
//   field (not the screen);
// - the player's first control: Left and Up go to the channel list beside it, not to the rail;
//   full screen and Escape come back to the playing channel's row;
// - the guide: a programme cell, its dialog, "Ver Canal" in full screen, Escape back on the cell;
// - the lock dialog keeps focus on the category just ticked;
// - the videoclub: a category, a poster, the detail panel, the player and Back; a series, its
//   season and episode; the home catalogue's cards;
// - recordings: a download played and deleted, the filter field's arrows.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "guide_xmltv.h"
#include "real_window_app.h"
#include "screen_media_server.h"

#include <QtTest>

class TestRemoteJourneys : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    RealWindowApp m_app;
    QString m_download; // the offline copy's path

    QString ask(const QString &command) { return m_app.ask(command); }
    QString waitFor(const QString &command, const QString &expected, int ms = 20000) { return m_app.waitFor(command, expected, ms); }
    QString walk(const char *key, const QString &target, int steps = 12, bool prefix = false) { return m_app.walk(key, target, steps, prefix); }
    bool press(const char *key) { return m_app.press(key); }
    bool exitDialogShown() { return ask("shows ¿Salir de IPTV Viremo?") != "none"; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        for (const char *name : {"uno", "dos", "film"})
            QVERIFY(m_media.makeHls(QString::fromLatin1(name), 120));
        const QByteArray base = m_media.base().toUtf8();
        m_media.setText("/api/apps/iptv_player/device-playlists", "{\"success\":true,\"playlists\":[]}");
        m_media.setText("/mine.m3u", "#EXTM3U\n"
                                     "#EXTINF:-1 tvg-id=\"g0\" group-title=\"Cultura\",Uno\n" + base + "/live/uno.m3u8\n"
                                     "#EXTINF:-1 tvg-id=\"g1\" group-title=\"Cultura\",Dos\n" + base + "/live/dos.m3u8\n"
                                     "#EXTINF:-1 tvg-id=\"g2\" group-title=\"Deportes\",Tres\n" + base + "/live/uno.m3u8?t=3\n"
                                     "#EXTINF:-1 group-title=\"Cine Accion\",Pelicula Prueba\n" + base + "/live/film.m3u8?p=1\n"
                                     "#EXTINF:-1 group-title=\"Cine Accion\",Otra Pelicula\n" + base + "/live/film.m3u8?p=2\n"
                                     "#EXTINF:-1 group-title=\"Series Drama\",Show S01E01\n" + base + "/live/film.m3u8?s=1\n"
                                     "#EXTINF:-1 group-title=\"Series Drama\",Show S01E02\n" + base + "/live/film.m3u8?s=2\n"
                                     "#EXTINF:-1 group-title=\"Series Drama\",Show S02E01\n" + base + "/live/film.m3u8?s=3\n");
        // Programmes start 20 minutes off the half hours, so that the guide's window (from two
        // hours before now) opens with a whole cell in each row for some minutes to come.
        const QDateTime now = QDateTime::currentDateTime();
        m_media.setText("/guiatv.xml", guideXmltv({QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")}, now, 30,
                                                  now.addSecs(20 * 60 - 12 * 3600)));
        // One offline download already stored.
        const QString downloads = m_app.home() + "/Documents/iptv_downloads";
        QVERIFY(QDir().mkpath(downloads));
        m_download = downloads + "/Peli_Offline_1.ts";
        QVERIFY(QFile::copy(m_media.dir() + "/live/film_000.ts", m_download));
        IptvChannelModel offline;
        offline.name = QStringLiteral("Peli Offline");
        offline.streamUrl = m_download;
        offline.category = QStringLiteral("Cine Accion");
        offline.type = IptvChannelModel::kTypeMovies;
        QFile metadata(downloads + "/downloads_metadata.json");
        QVERIFY(metadata.open(QIODevice::WriteOnly));
        metadata.write("[" + offline.toJsonText() + "]");
        metadata.close();

        const IptvPlaylistModel mine{10, 0, "Mi Lista", m_media.base() + "/mine.m3u", QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
        // "Otra Pelicula" was watched for a while: the catalogue shows it under "Continuar Viendo".
        QVERIFY(m_app.writePreferences({{"iptv_local_playlists", "[" + QString::fromUtf8(mine.toJsonText()) + "]"},
                                        {"iptv_vod_progress:" + m_media.base() + "/live/film.m3u8?p=2", 30}}));
        QVERIFY2(m_app.start(m_media.base()), "the app's window never showed");
        QVERIFY(m_app.enterPlayerScreen());
        QCOMPARE(waitFor("focus", "channelRow_0", 30000), QString("channelRow_0"));
    }
    void cleanupTestCase() { m_app.stop(); }

    // "Buscar" on the rail: the filter takes the keys at once; Escape leaves the field for the
    // list, and only the next Escape asks to leave the screen.
    void searchFieldTakesTheKeysAndEscapeLeavesIt()
    {
        QVERIFY(m_app.railAction("rail_sidebar_search"));
        QCOMPARE(waitFor("focus", "channelFilter"), QString("channelFilter"));
        QVERIFY(m_app.type("dos"));
        QVERIFY(m_app.waitShown("Dos"));
        QTRY_COMPARE_WITH_TIMEOUT(ask("shows Uno"), QString("none"), 10000);
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("focus", "channelRow_0"), QString("channelRow_0"));
        QVERIFY(!exitDialogShown());
        // Back in the field, Escape again: the same.
        QVERIFY(press("Up"));
        QCOMPARE(waitFor("focus", "channelFilter"), QString("channelFilter"));
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("focus", "channelRow_0"), QString("channelRow_0"));
        QVERIFY(!exitDialogShown());
        // "Buscar" again closes search mode and clears the filter.
        QVERIFY(m_app.railAction("rail_sidebar_search"));
        QVERIFY(m_app.waitShown("Uno"));
    }

    // The player's first control (the aspect button) sits under the picture, beside a channel
    // list of two rows: Left and Up go to that list, not to the rail far away. Full screen
    // and Escape bring focus back to the playing channel's row.
    void playerControlsAndFullscreenComeBackToTheRow()
    {
        QVERIFY(walk("Right", "channelRow_", 4, true).startsWith("channelRow_"));
        QCOMPARE(walk("Down", "channelRow_1"), QString("channelRow_1"));
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("REPRODUCIENDO"));
        QVERIFY(press("Right"));
        QCOMPARE(waitFor("focus", "toolAspect"), QString("toolAspect"));
        QCOMPARE(m_app.pressAndSettle("Left"), QString("channelRow_1"));
        QVERIFY(press("Right"));
        QCOMPARE(waitFor("focus", "toolAspect"), QString("toolAspect"));
        const QString where = "aspect " + ask("rect toolAspect") + ", row " + ask("rect channelRow_1");
        const QString up = m_app.pressAndSettle("Up");
        QVERIFY2(up == "channelRow_1", qPrintable(up + " from " + where));

        QVERIFY(press("Right"));
        QCOMPARE(waitFor("focus", "toolAspect"), QString("toolAspect"));
        QCOMPARE(walk("Right", "toolFullscreen"), QString("toolFullscreen"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("focus", "exitFullscreenButton"), QString("exitFullscreenButton"));
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("focus", "channelRow_1"), QString("channelRow_1"));
        QVERIFY(!exitDialogShown());
    }

    // Guide: a programme cell opens its dialog; "Ver Canal" plays in full screen; Escape comes
    // back to the same cell.
    void guideWatchAndBackToTheCell()
    {
        QVERIFY(m_app.railAction("rail_mode_epg"));
        const QString cell = walk("Right", "guideCell_", 6, true);
        QVERIFY2(cell.startsWith("guideCell_"), qPrintable(cell));
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("Ver Canal"));
        QCOMPARE(walk("Down", "programmeDialogWatch", 4), QString("programmeDialogWatch"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("focus", "exitFullscreenButton"), QString("exitFullscreenButton"));
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("focus", cell), cell);
    }

    // "Bloquear Categorías": ticking a category keeps focus on it (the list is rebuilt).
    void lockDialogKeepsTheTickedCategory()
    {
        QVERIFY(m_app.railAction("rail_mode_channels"));
        QVERIFY(m_app.railAction("rail_sidebar_parental"));
        QCOMPARE(walk("Down", "parentalMenuCategories", 4), QString("parentalMenuCategories"));
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("Bloquear Categorías"));
        QCOMPARE(walk("Up", "lockRow_Deportes", 8), QString("lockRow_Deportes")); // from "Aceptar", under the list
        const QRect row = m_app.itemRect("lockRow_Deportes");
        const QPoint box(row.x() + 23, row.center().y());
        const QColor unticked = m_app.grab().pixelColor(box);
        for (const bool tick : {true, false}) {
            QVERIFY(press("Return"));
            // The box shows the new state (the rows were rebuilt), and focus is still on it.
            QTRY_VERIFY_WITH_TIMEOUT((m_app.grab().pixelColor(box) != unticked) == tick, 10000);
            QCOMPARE(waitFor("focus", "lockRow_Deportes"), QString("lockRow_Deportes"));
        }
        QVERIFY(press("Escape"));
        QTRY_COMPARE_WITH_TIMEOUT(ask("shows Bloquear Categorías"), QString("none"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ask("focus").startsWith("rail_"), 10000);
    }

    // Films: a category, Right to its first poster, Enter to the detail panel's play button,
    // Left back to the posters (not the rail), play, Back to the play button. "Inicio" shows the
    // catalogue whose cards are focus stops too.
    void videoclubFilmByKeys()
    {
        QVERIFY(m_app.railAction("rail_mode_movies"));
        QCOMPARE(m_app.walk("Right", "category_Inicio", 2), QString("category_Inicio"));
        QVERIFY(m_app.waitShown("Continuar Viendo"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("continueCard0"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("catalogueCard_0_0"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("catalogueCard_0_1"));
        QVERIFY(walk("Left", "category_", 3, true).startsWith("category_"));
        QVERIFY(walk("Down", "category_Cine Accion", 4) == "category_Cine Accion" || walk("Up", "category_Cine Accion", 4) == "category_Cine Accion");
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("Otra Pelicula"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("posterCard_0"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("focus", "detailPlayButton"), QString("detailPlayButton"));
        QVERIFY(m_app.pressAndSettle("Left").startsWith("posterCard_"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("focus", "detailPlayButton"), QString("detailPlayButton"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("focus", "vodPlayerBack"), QString("vodPlayerBack"));
        QVERIFY(m_app.waitShown("Volver al Videoclub"));
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("focus", "detailPlayButton"), QString("detailPlayButton"));
    }

    // Series: the poster, its first season, the first episode, the player, and Back to the episode.
    void videoclubSeriesSeasonEpisode()
    {
        QVERIFY(m_app.railAction("rail_mode_series"));
        QCOMPARE(m_app.walk("Right", "category_Inicio", 2), QString("category_Inicio"));
        QCOMPARE(walk("Down", "category_Series Drama", 4), QString("category_Series Drama"));
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("Show"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("posterCard_0"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("focus", "seasonChip0"), QString("seasonChip0"));
        QVERIFY(press("Down"));
        QCOMPARE(waitFor("focus", "episodeRow0"), QString("episodeRow0"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("focus", "vodPlayerBack"), QString("vodPlayerBack"));
        QVERIFY(m_app.waitShown("Volver a Series"));
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("focus", "episodeRow0"), QString("episodeRow0"));
    }

    // Downloads: the row plays (Back returns to it), Right reaches its delete button and goes no
    // further, and the delete is confirmed by keys.
    void downloadPlayedAndDeletedByKeys()
    {
        QVERIFY(m_app.railAction("rail_mode_recordings"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("recordingsTab0"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("recordingsTab1"));
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("Peli Offline"));
        QVERIFY(press("Down"));
        if (m_app.waitFocusStartingWith("stored") == "storedRemove_0")
            QVERIFY(press("Left"));
        QCOMPARE(waitFor("focus", "storedRow_0"), QString("storedRow_0"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("storedRemove_0"));
        // Right goes no further: the next Left lands on the row, not beside the pills.
        QVERIFY(press("Right"));
        QVERIFY(press("Left"));
        QCOMPARE(waitFor("focus", "storedRow_0"), QString("storedRow_0"));

        QVERIFY(press("Return"));
        QCOMPARE(waitFor("focus", "vodPlayerBack"), QString("vodPlayerBack"));
        QVERIFY(m_app.waitShown("Volver a Grabaciones"));
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("focus", "storedRow_0"), QString("storedRow_0"));

        QCOMPARE(m_app.pressAndSettle("Right"), QString("storedRemove_0"));
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("¿Estás seguro de que quieres borrar este video descargado?"));
        QElapsedTimer t;
        t.start();
        while (ask("focustext") != "Borrar" && t.elapsed() < 10000)
            m_app.pressAndSettle(ask("focustext") == "none" ? "Down" : "Right", 1000);
        QCOMPARE(ask("focustext"), QString("Borrar"));
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("No tienes películas o series descargadas todavía."));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(m_download), 10000);
    }

    // The recordings filter: "Buscar" gives it the keys; Down leaves it for the pills under it,
    // Up comes back, Escape leaves it without asking to leave the screen.
    void recordingsFilterLetsTheArrowsOut()
    {
        QCOMPARE(walk("Up", "recordingsTab1", 4), QString("recordingsTab1"));
        QCOMPARE(m_app.pressAndSettle("Left"), QString("recordingsTab0"));
        QVERIFY(press("Return"));
        QVERIFY(m_app.waitShown("Archivadas"));
        QVERIFY(m_app.railAction("rail_sidebar_search"));
        QCOMPARE(waitFor("focus", "recordingsFilter"), QString("recordingsFilter"));
        QVERIFY(m_app.waitShown("Buscar grabaciones..."));
        const QString below = m_app.pressAndSettle("Down");
        QVERIFY2(below.startsWith("pvrSubTab"), qPrintable(below));
        QCOMPARE(m_app.pressAndSettle("Up"), QString("recordingsFilter"));
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("focus", below), below);
        QVERIFY(!exitDialogShown());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestRemoteJourneys t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_remote_journeys.moc"
