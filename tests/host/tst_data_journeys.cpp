// Data the user keeps, tried in the real app by keys (xvfb + openbox, keys sent to the window,
// focus read through the app's probe), against a loopback portal, an HLS film ffmpeg made and
// an endless live MPEG-TS stream:
// - the parental menu asks for the set PIN: a wrong PIN or Back keeps it shut, the right one opens it;
// - a film played, left by Back, and played again goes on from where it was (the saved resume
//   point is read again, not overwritten from the start);
// - a series' favourite button pressed twice leaves no favourite, its label right at each step;
// - the recording still being written is marked in the recordings list, and deleting it stops
//   the recording first: nothing is left writing into a deleted file;
// - the stored-items confirmation opens on "Cancelar" every time, even after a deletion;
// - English chosen by keys reaches the settings and language dialogs at once.
// - "Descargar Película" on the HLS film says "Descarga iniciada...", saves the film itself (an
//   MPEG-TS file of its whole length, not its playlist) and lists it in the downloads tab; a
//   live playlist cannot be downloaded: the error notice, and nothing listed;
// - "Descargado (Ver Offline)" plays the copy from the start, even where it was left before.
// The poster grid is not a focus stop yet: a poster is chosen with the mouse, the rest by keys.
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "loopback_http_server.h"
#include "real_window_app.h"
#include "screen_media_server.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QtTest>
#include <unistd.h>

namespace {
const QString kPin = QStringLiteral("2580");
// The rail's buttons from top to bottom.
const QStringList kRail = {"rail_mode_channels",   "rail_mode_movies",      "rail_mode_series",     "rail_mode_radios",
                           "rail_mode_epg",        "rail_mode_favorites",   "rail_mode_recents",    "rail_mode_recordings",
                           "rail_sidebar_search",  "rail_sidebar_multiview", "rail_sidebar_account", "rail_sidebar_parental",
                           "rail_sidebar_language", "rail_sidebar_playlists", "rail_sidebar_reload", "rail_sidebar_settings",
                           "rail_sidebar_exit"};
} // namespace

class TestDataJourneys : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    LoopbackHttpServer m_live; // the endless live channel
    RealWindowApp m_app;

    QString ask(const QString &command) { return m_app.ask(command); }
    QString focus() { return m_app.ask("focus"); }
    QString waitFor(const QString &command, const QString &expected, int ms = 20000) { return m_app.waitFor(command, expected, ms); }
    QString filmUrl() const { return m_media.base() + "/live/peli.m3u8"; }
    QString downloadsDir() const { return m_app.home() + "/Documents/iptv_downloads"; }
    QJsonArray downloadsListed()
    {
        QFile f(downloadsDir() + "/downloads_metadata.json");
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).array() : QJsonArray();
    }
    QStringList downloadFiles() const { return QDir(downloadsDir()).entryList({"*.ts", "*.mp4", "*.mkv", "*.part"}, QDir::Files); }
    int storedProgressOf(const QString &key) { return preferences().value("iptv_vod_progress:" + key).toInt(); }
    // A film's category by keys (films mode), its first poster by the mouse: focus on its play button.
    bool openFirstFilmOf(const QString &category)
    {
        if (!toRail("rail_mode_movies") || !m_app.press("Return"))
            return false;
        if (!eventually([&] { return ask("rect category_" + category) != "none"; }, 10000))
            return false;
        for (int i = 0; i < 3 && !focus().startsWith("category_"); ++i)
            m_app.pressAndSettle("Right");
        if (!moveTo("Down", "category_" + category) && !moveTo("Up", "category_" + category))
            return false;
        if (!m_app.press("Return") || !eventually([&] { return ask("rect vodPosterGrid") != "none"; }, 10000))
            return false;
        return clickFirstPoster() && waitFor("focus", "detailPlayButton") == "detailPlayButton";
    }
    // The recordings workspace's downloads tab, by keys.
    bool openDownloadsTab()
    {
        if (!toRail("rail_mode_recordings") || !m_app.press("Return"))
            return false;
        if (!eventually([&] { return ask("rect recordingsTab1") != "none"; }, 10000))
            return false;
        return moveTo("Right", "recordingsTab1", 4) && m_app.press("Return");
    }

    // Presses `key` until `target` holds focus; false after `most` presses.
    bool moveTo(const char *key, const QString &target, int most = 12) { return m_app.pressUntilFocus(key, target, most) == target; }
    // Moves left to the rail, then along it to the named button.
    bool toRail(const QString &name)
    {
        for (int i = 0; i < 10 && !focus().startsWith("rail_"); ++i)
            m_app.pressAndSettle("Left");
        const int from = kRail.indexOf(focus());
        const int to = kRail.indexOf(name);
        if (from < 0 || to < 0)
            return false;
        return moveTo(to > from ? "Down" : "Up", name, int(kRail.size()));
    }
    // A left click at the middle of a scene rectangle (the app's window is the active one).
    bool click(const QRect &r)
    {
        return !r.isEmpty()
               && RealWindowApp::xdotool({"getactivewindow", "mousemove", "--window", "%1", QString::number(r.center().x()),
                                          QString::number(r.center().y()), "click", "1"});
    }
    // The first poster of the videoclub's grid, by the mouse.
    bool clickFirstPoster()
    {
        const QRect grid = m_app.itemRect("vodPosterGrid");
        return !grid.isEmpty() && click(QRect(grid.x() + 20, grid.y() + 20, 60, 80));
    }
    QJsonObject preferences()
    {
        QFile f(m_app.dataDir() + "/preferences.json");
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    int storedProgress() { return preferences().value("iptv_vod_progress:" + filmUrl()).toInt(); }
    int storedFavourites()
    {
        return int(QJsonDocument::fromJson(preferences().value("iptv_local_favorites").toString().toUtf8()).array().size());
    }
    // Waits until `ok` holds, asking every 200 ms.
    static bool eventually(const std::function<bool()> &ok, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!ok()) {
            if (t.elapsed() > ms)
                return false;
            QTest::qWait(200);
        }
        return true;
    }
    // The app's open descriptors that point at a recording file no longer there.
    QStringList openDeletedRecordings()
    {
        QStringList out;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(m_app.pid()));
        // Every entry: a descriptor of a deleted file is a link to nowhere.
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            // The link as the kernel writes it ("<path> (deleted)" once the file is gone).
            char link[4096];
            const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), link, sizeof link);
            const QString target = n > 0 ? QFile::decodeName(QByteArray(link, int(n))) : QString();
            if (target.contains("iptv_recordings") && target.endsWith(" (deleted)"))
                out << target;
        }
        return out;
    }
    QStringList recordingFiles()
    {
        QStringList out;
        QDirIterator it(m_app.home(), {"*.ts"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains("iptv_recordings"))
                out << path;
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        QVERIFY(m_media.makeHls(QStringLiteral("peli"), 300));
        m_media.setText("/api/apps/iptv_player/device-playlists", "{\"success\":true,\"playlists\":[]}");
        // The live channel: two MPEG-TS seconds of picture and tone, sent again and again.
        QTemporaryDir ts;
        QProcess ff;
        ff.setProcessChannelMode(QProcess::MergedChannels);
        ff.start("ffmpeg", {"-hide_banner", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2",
                            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-preset",
                            "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-f", "mpegts", ts.filePath("live.ts")});
        QVERIFY2(ff.waitForFinished(120000) && ff.exitCode() == 0, ff.readAll().constData());
        QFile liveFile(ts.filePath("live.ts"));
        QVERIFY(liveFile.open(QIODevice::ReadOnly));
        const QByteArray liveBytes = liveFile.readAll();
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < liveBytes.size(); at += 18800)
            pieces << liveBytes.mid(at, 18800);
        m_live.route("/directo.ts", [pieces](const LoopbackRequest &) {
            return LoopbackResponse::endlessPieces(pieces, 40, "video/mp2t");
        });

        const QByteArray list = "#EXTM3U\n"
                                "#EXTINF:-1 group-title=\"Noticias\",Directo\n"
                                + (m_live.baseUrl() + "/directo.ts\n").toUtf8()
                                + "#EXTINF:-1 group-title=\"Cine\",Pelicula Prueba\n" + (filmUrl() + "\n").toUtf8()
                                + "#EXTINF:-1 group-title=\"CineEstrenos\",Estreno En Directo\n"
                                + (m_media.base() + "/live/estreno.m3u8\n").toUtf8()
                                + "#EXTINF:-1 group-title=\"Series\",Serie Prueba S01E01\n"
                                + (m_media.base() + "/live/peli.m3u8?e=1\n").toUtf8()
                                + "#EXTINF:-1 group-title=\"Series\",Serie Prueba S01E02\n"
                                + (m_media.base() + "/live/peli.m3u8?e=2\n").toUtf8();
        m_media.setText("/mine.m3u", list);
        // A live playlist (no end tag) over the film's first segments: it cannot be downloaded.
        QByteArray live = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
        for (int i = 0; i < 3; ++i)
            live += "#EXTINF:2.000000,\npeli_" + QByteArray::number(i).rightJustified(3, '0') + ".ts\n";
        m_media.setText("/live/estreno.m3u8", live);
        const IptvPlaylistModel mine{10, 0, "Mi Lista", m_media.base() + "/mine.m3u", QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
        const QString pinDigest = QString::fromLatin1(QCryptographicHash::hash(kPin.toLatin1(), QCryptographicHash::Sha256).toHex());
        QVERIFY(m_app.writePreferences({{"iptv_local_playlists", "[" + QString::fromUtf8(mine.toJsonText()) + "]"},
                                        {"iptv_parental_pin", pinDigest}}));
        QVERIFY2(m_app.start(m_media.base()), "the app's window never showed");

        // Start-mode screen -> lobby -> the list's player screen, by keys.
        QCOMPARE(waitFor("page", "IptvStartModeScreen", 30000), QString("IptvStartModeScreen"));
        QVERIFY(eventually([&] { return focus().startsWith("card"); }, 10000));
        QVERIFY(moveTo("Down", "cardIptv", 3));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("page", "IptvLobbyScreen"), QString("IptvLobbyScreen"));
        QCOMPARE(waitFor("focus", "cardBody"), QString("cardBody"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("page", "IptvPlayerScreen", 30000), QString("IptvPlayerScreen"));
        QCOMPARE(waitFor("focus", "channelRow_0"), QString("channelRow_0"));
    }
    void cleanupTestCase() { m_app.stop(); }

    void parentalMenuAsksForThePin()
    {
        QVERIFY2(toRail("rail_sidebar_parental"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        // The keypad, and no menu behind it.
        QVERIFY(eventually([&] { return focus().startsWith("pinKey_"); }, 10000));
        QVERIFY(m_app.waitShown("Introduce el PIN para abrir los ajustes de control parental", 5000));
        QCOMPARE(ask("shows Configurar / Cambiar PIN"), QString("none"));

        // A wrong PIN (1111): the keypad stays, the menu shut.
        QCOMPARE(focus(), QString("pinKey_1"));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(m_app.press("Return"));
            QTest::qWait(150);
        }
        QTest::qWait(500);
        QVERIFY(focus().startsWith("pinKey_"));
        QCOMPARE(ask("shows Configurar / Cambiar PIN"), QString("none"));
        // Back: still shut, focus back on the rail.
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(waitFor("focus", "rail_sidebar_parental"), QString("rail_sidebar_parental"));
        QCOMPARE(ask("shows Configurar / Cambiar PIN"), QString("none"));

        // Again, with the right PIN (2580 on the keypad: 1 2 3 / 4 5 6 / 7 8 9 / Cancelar 0 ⌫).
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("focus", "pinKey_1"), QString("pinKey_1"));
        for (const char *step : {"Right", "Down", "Down", "Down"}) {
            m_app.pressAndSettle(step);
            QVERIFY(m_app.press("Return"));
            QTest::qWait(150);
        }
        QVERIFY(m_app.waitShown("Configurar / Cambiar PIN", 10000));
        QVERIFY(m_app.waitShown("Bloquear Categorías", 1000));
        QVERIFY(!focus().startsWith("pinKey_"));
        // Back closes the menu.
        QVERIFY(m_app.press("Escape"));
        QVERIFY(eventually([&] { return ask("shows Configurar / Cambiar PIN") == "none"; }, 5000));
    }

    void filmResumesWhereItWasAfterBack()
    {
        QVERIFY2(toRail("rail_mode_movies"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        // The category by keys, the poster by the mouse.
        QVERIFY(eventually([&] { return ask("rect category_Cine") != "none"; }, 10000));
        QVERIFY2(moveTo("Right", "category_Inicio", 3) || focus().startsWith("category_"), qPrintable(focus()));
        QVERIFY2(moveTo("Down", "category_Cine"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return ask("rect vodPosterGrid") != "none"; }, 10000));
        QVERIFY(clickFirstPoster());
        QCOMPARE(waitFor("focus", "detailPlayButton"), QString("detailPlayButton"));

        // Played until the player has saved a point well past the first seconds. (Without a
        // sound card the picture runs ahead of the clock: points are read, never timed.)
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("focus", "vodPlayerBack"), QString("vodPlayerBack"));
        QVERIFY2(eventually([&] { return storedProgress() >= 30; }, 60000), qPrintable(QString::number(storedProgress())));

        // Back leaves the player; the play button plays on from the saved point.
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(waitFor("focus", "detailPlayButton"), QString("detailPlayButton"));
        const int saved = storedProgress();
        QVERIFY2(saved >= 30, qPrintable(QString::number(saved)));
        // The 2 s segments between the first few (read to learn the streams) and the saved
        // point: playing on fetches none of them again; playing from the start would.
        const int resumeSegment = saved / 2;
        const auto segment = [](int n) { return QStringLiteral("/live/peli_%1.ts").arg(n, 3, 10, QLatin1Char('0')); };
        QList<int> before;
        for (int n = 4; n < resumeSegment - 3; ++n)
            before << m_media.count(segment(n));
        const int pastBefore = m_media.count(segment(resumeSegment + 3));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("focus", "vodPlayerBack"), QString("vodPlayerBack"));
        QVERIFY2(eventually([&] { return m_media.count(segment(resumeSegment + 3)) > pastBefore; }, 30000), "it never played on");
        QList<int> after;
        for (int n = 4; n < resumeSegment - 3; ++n)
            after << m_media.count(segment(n));
        QCOMPARE(after, before);
        QVERIFY2(storedProgress() == 0 || storedProgress() >= saved, qPrintable(QString::number(storedProgress())));
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(waitFor("focus", "detailPlayButton"), QString("detailPlayButton"));
    }

    void seriesFavouriteToggledTwiceLeavesNone()
    {
        QVERIFY2(toRail("rail_mode_series"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return ask("rect category_Series") != "none"; }, 10000));
        for (int i = 0; i < 3 && !focus().startsWith("category_"); ++i)
            m_app.pressAndSettle("Right");
        QVERIFY2(moveTo("Down", "category_Series"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return ask("rect vodPosterGrid") != "none"; }, 10000));
        QVERIFY(clickFirstPoster());
        QVERIFY(eventually([&] { return focus().startsWith("seasonChip"); }, 10000));
        QVERIFY2(moveTo("Down", "favoriteButton"), qPrintable(focus()));
        QVERIFY(m_app.waitShown("Añadir a Favoritos", 5000));
        QCOMPARE(storedFavourites(), 0);

        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("Quitar de Favoritos", 5000));
        QCOMPARE(ask("shows Añadir a Favoritos"), QString("none"));
        QVERIFY(eventually([&] { return storedFavourites() == 1; }, 5000));

        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("Añadir a Favoritos", 5000));
        QCOMPARE(ask("shows Quitar de Favoritos"), QString("none"));
        QVERIFY(eventually([&] { return storedFavourites() == 0; }, 5000));
        QTest::qWait(500);
        QCOMPARE(storedFavourites(), 0);
    }

    void deletingTheRecordingBeingWrittenStopsItFirst()
    {
        // The live channel plays; its Record button starts a recording.
        QVERIFY2(toRail("rail_mode_channels"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return ask("rect channelRow_0") != "none"; }, 10000));
        QVERIFY2(moveTo("Right", "channelRow_0", 4), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return ask("rect toolRecord") != "none"; }, 20000));
        QVERIFY2(moveTo("Right", "toolRecord", 8) || moveTo("Down", "toolRecord", 8), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return recordingFiles().size() == 1; }, 20000));
        const QString file = recordingFiles().first();
        QVERIFY(eventually([&] { return QFileInfo(file).size() > 100000; }, 20000));

        // The recordings list marks it.
        QVERIFY2(toRail("rail_mode_recordings"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return ask("rect recordingsTab0") != "none"; }, 10000));
        QVERIFY2(moveTo("Right", "recordingsTab0", 4), qPrintable(focus()));
        QVERIFY(m_app.waitShown("Grabando", 10000));
        QVERIFY(ask("rect storedRowLiveDot") != "none");

        // Delete by keys: the confirmation, "Borrar".
        // Down enters the list under the tab, on the row or on its delete button beside it.
        if (m_app.walk("Down", "stored", 4, true) == "storedRemove_0")
            m_app.pressAndSettle("Left");
        QCOMPARE(focus(), QString("storedRow_0"));
        QVERIFY(m_app.press("Delete"));
        QVERIFY(m_app.waitShown("¿Estás seguro de que quieres borrar esta grabación local?", 5000));
        QVERIFY(eventually([&] { return focus().startsWith("storedConfirmation"); }, 5000));
        const QString openedOn = focus(); // its safe button, checked once the deletion is done
        QVERIFY2(moveTo("Right", "storedConfirmationAccept", 3), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return !QFile::exists(file); }, 10000));
        // Nothing writes into the deleted file, nor into a new one of the same name.
        QVERIFY(eventually([&] { return openDeletedRecordings().isEmpty(); }, 5000));
        QTest::qWait(1000);
        QCOMPARE(openDeletedRecordings(), QStringList());
        QCOMPARE(recordingFiles(), QStringList());
        QCOMPARE(ask("rect storedRowLiveDot"), QString("none"));
        QCOMPARE(openedOn, QString("storedConfirmationCancel"));
    }

    // After a deletion answered "Borrar", the same confirmation opens on "Cancelar" again, every
    // time: ✕, OK, OK deletes nothing.
    void confirmationOpensOnCancelEveryTime()
    {
        const QString folder = m_app.home() + "/Documents/iptv_recordings";
        QVERIFY(QDir().mkpath(folder));
        QStringList files;
        for (const char *name : {"Uno", "Dos", "Tres"}) {
            files << folder + "/" + name + "_1704099600000.ts";
            QFile f(files.last());
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(188 * 100, '\x47')) > 0);
        }
        // Entering the workspace again reads the folder.
        QVERIFY2(toRail("rail_mode_recents"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY2(toRail("rail_mode_recordings"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY(eventually([&] { return ask("rect storedRemove_2") != "none"; }, 10000));
        QVERIFY2(moveTo("Right", "recordingsTab0", 4), qPrintable(focus()));
        const auto remaining = [&] { return int(std::count_if(files.begin(), files.end(), [](const QString &f) { return QFile::exists(f); })); };
        const QString question = QStringLiteral("¿Estás seguro de que quieres borrar esta grabación local?");

        // ✕ on the first row, OK: the confirmation; `answer` keys, then OK.
        const auto confirmFirstRow = [&](const QStringList &moves) -> QString {
            if (m_app.walk("Down", "stored", 4, true) == "storedRow_0")
                m_app.pressAndSettle("Right");
            if (focus() != "storedRemove_0" || !m_app.press("Return") || !m_app.waitShown(question, 5000)
                || !eventually([&] { return focus().startsWith("storedConfirmation"); }, 5000))
                return "no confirmation from " + focus();
            const QString openedOn = focus();
            for (const QString &key : moves)
                m_app.pressAndSettle(key.toLatin1().constData());
            m_app.press("Return");
            if (!eventually([&] { return ask("shows " + question) == "none"; }, 5000))
                return "the confirmation stayed";
            QTest::qWait(500); // a deletion, had there been one, is done by now
            // Back to the tabs for the next row.
            eventually([&] { return focus() != "none"; }, 5000);
            if (focus().startsWith("stored"))
                m_app.walk("Up", "recordingsTab0", 4);
            else if (toRail("rail_mode_recordings"))
                m_app.walk("Right", "recordingsTab0", 4);
            return openedOn;
        };
        // One deletion, answered "Borrar" by keys.
        QCOMPARE(confirmFirstRow({"Right"}), QString("storedConfirmationCancel"));
        QVERIFY(eventually([&] { return remaining() == 2; }, 5000));
        // Then ✕, OK, OK, twice: nothing more is deleted.
        for (int round = 0; round < 2; ++round) {
            const QString openedOn = confirmFirstRow({});
            QVERIFY2(remaining() == 2, qPrintable("a recording deleted; the confirmation opened on " + openedOn));
            QCOMPARE(openedOn, QString("storedConfirmationCancel"));
        }
    }

    // The HLS film downloaded by its detail panel's button: the notice, then the film itself
    // saved (MPEG-TS of its whole length, never the playlist's text) and listed for offline use.
    void downloadOfTheHlsFilmIsTheFilm()
    {
        QVERIFY(openFirstFilmOf("Cine"));
        QVERIFY2(moveTo("Down", "downloadButton"), qPrintable(focus()));
        QVERIFY(m_app.waitShown("Descargar Película", 5000));
        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("Descarga iniciada...", 20000));
        QVERIFY(m_app.waitShown("Descargado (Ver Offline)", 120000));

        const QJsonArray listed = downloadsListed();
        QCOMPARE(listed.size(), 1);
        const QString file = listed[0].toObject().value("streamUrl").toString();
        QCOMPARE(listed[0].toObject().value("name").toString(), QString("Pelicula Prueba"));
        QVERIFY2(file.endsWith(".ts"), qPrintable(file));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray head = saved.read(189);
        QVERIFY2(!head.startsWith("#EXTM3U"), "the playlist was saved as the film");
        QVERIFY2(head.size() == 189 && head.at(0) == 0x47 && head.at(188) == 0x47, "not MPEG-TS");
        QVERIFY2(saved.size() > 1024 * 1024, qPrintable(QString::number(saved.size())));
        saved.close();
        // Every segment, so the whole length: ffprobe reads five minutes of MPEG-TS.
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_entries", "format=format_name,duration", "-of", "default=nw=1", file});
        QVERIFY(probe.waitForFinished(60000));
        const QString facts = QString::fromUtf8(probe.readAllStandardOutput());
        QVERIFY2(facts.contains("format_name=mpegts"), qPrintable(facts));
        const double seconds = facts.section("duration=", 1).section('\n', 0, 0).toDouble();
        QVERIFY2(seconds > 290, qPrintable(facts));
        QCOMPARE(downloadFiles(), QStringList{QFileInfo(file).fileName()});

        // The downloads tab lists it with its size.
        QVERIFY(openDownloadsTab());
        QVERIFY(m_app.waitShown("Pelicula Prueba", 10000));
        const QString size = QString::number(QFileInfo(file).size() / 1024.0 / 1024.0, 'f', 1) + " MB";
        QVERIFY2(m_app.waitShown("Offline • " + size, 10000), qPrintable(size));
    }

    // A live playlist cannot be downloaded: the download's error notice, the button unchanged,
    // nothing saved or listed.
    void liveFilmDownloadEndsInTheErrorNotice()
    {
        QVERIFY(openFirstFilmOf("CineEstrenos"));
        QVERIFY2(moveTo("Down", "downloadButton"), qPrintable(focus()));
        QVERIFY(m_app.waitShown("Descargar Película", 5000));
        const QStringList before = downloadFiles();
        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("Error al iniciar la descarga", 20000));
        QVERIFY(m_app.waitShown("Descargar Película", 5000));
        QCOMPARE(ask("shows Descargado (Ver Offline)"), QString("none"));
        QCOMPARE(ask("shows Descarga iniciada..."), QString("none"));
        QCOMPARE(downloadsListed().size(), 1);
        QCOMPARE(downloadFiles(), before);
    }

    // The copy watched for a while from the downloads tab keeps a resume point; the detail
    // panel's "Descargado (Ver Offline)" still plays it from the start.
    void offlineCopyPlaysFromTheStart()
    {
        const QString file = downloadsListed().at(0).toObject().value("streamUrl").toString();
        QVERIFY(!file.isEmpty());
        QVERIFY(openDownloadsTab());
        QVERIFY(m_app.waitShown("Pelicula Prueba", 10000));
        // Down enters the list under the tab, on the row or on its delete button beside it.
        if (m_app.walk("Down", "stored", 3, true) == "storedRemove_0")
            m_app.pressAndSettle("Left");
        QCOMPARE(focus(), QString("storedRow_0"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("focus", "vodPlayerBack"), QString("vodPlayerBack"));
        // Without a sound card the picture may run ahead of the clock: the point is taken well past
        // the first one the player saved, so a start from the beginning saves less than it.
        QVERIFY(eventually([&] { return storedProgressOf(file) > 0; }, 60000));
        const int first = storedProgressOf(file);
        const int wanted = qMin(qMax(60, 3 * first), 240);
        QVERIFY2(wanted > first, qPrintable(QString::number(first)));
        QVERIFY2(eventually([&] { return storedProgressOf(file) >= wanted; }, 240000), qPrintable(QString::number(storedProgressOf(file))));
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(waitFor("focus", "storedRow_0"), QString("storedRow_0"));
        const int saved = storedProgressOf(file);
        qInfo("first saved point %d s, left at %d s", first, saved);

        QVERIFY(openFirstFilmOf("Cine"));
        QVERIFY2(moveTo("Down", "downloadButton"), qPrintable(focus()));
        QVERIFY(m_app.waitShown("Descargado (Ver Offline)", 5000));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("focus", "vodPlayerBack"), QString("vodPlayerBack"));
        // From the start, the player's first saved points lie well before the old one.
        QVERIFY2(eventually([&] { const int now = storedProgressOf(file); return now > 0 && now < saved; }, 30000),
                 qPrintable(QString("%1 after %2").arg(storedProgressOf(file)).arg(saved)));
        qInfo("played again from the start: %d s saved", storedProgressOf(file));
        QVERIFY(m_app.press("Escape"));
        QVERIFY(eventually([&] { return focus() != "vodPlayerBack"; }, 10000));
    }

    // English chosen by keys reaches every translated text at once: the settings and language
    // dialogs read English without reopening the screen, and the language dialog opens on
    // English. (Last: it leaves the screen in English.)
    void englishReachesTheDialogsAtOnce()
    {
        QVERIFY2(toRail("rail_sidebar_language"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("focus", "languageOption_es", 5000), QString("languageOption_es"));
        QVERIFY2(moveTo("Down", "languageOption_en", 3), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("focus", "rail_sidebar_language"), QString("rail_sidebar_language"));
        QVERIFY(m_app.waitShown("Language", 5000));

        QVERIFY2(toRail("rail_sidebar_settings"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QVERIFY2(m_app.waitShown("General Settings", 10000), qPrintable(ask("shows Configuración General")));
        for (const char *text : {"Recording Path (PVR)", "Choose Folder", "Reset to Default", "Save Changes", "Cancel"})
            QVERIFY2(ask(QStringLiteral("shows ") + text) != "none", text);
        for (const char *text : {"Configuración General", "Guardar Cambios", "Cancelar", "Seleccionar Carpeta"})
            QCOMPARE(ask(QStringLiteral("shows ") + text), QString("none"));
        QVERIFY(m_app.press("Escape"));
        QVERIFY(eventually([&] { return ask("shows General Settings") == "none"; }, 5000));

        QVERIFY2(toRail("rail_sidebar_language"), qPrintable(focus()));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(waitFor("focus", "languageOption_en", 5000), QString("languageOption_en"));
        QCOMPARE(ask("focustext"), QString("English"));
        QVERIFY(m_app.waitShown("Cancel", 5000));
        for (const char *text : {"Idioma", "Cancelar"})
            QCOMPARE(ask(QStringLiteral("shows ") + text), QString("none"));
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(waitFor("focus", "rail_sidebar_language"), QString("rail_sidebar_language"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestDataJourneys t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_data_journeys.moc"
