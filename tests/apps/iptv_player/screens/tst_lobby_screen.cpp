/*
 * Checks the lobby screen's static helpers with plain values, then drives its actions against a
 * notifier fed by loopback HTTP. The behavioural tests share an order: build the fixture, store
 * lists and register routes, make the notifier, load it, then hand it to the lobby. Results that
 * arrive through the event loop are polled for with the QTRY macros, and outcomes are read from
 * the notifier's state, the navigator, the snack bar or the server's request log. The navigator,
 * snack bar and URL launcher are shared by the whole process, so tests reset them or count changes
 * from a known point.
 */
#include "apps/iptv_player/providers/device_identity.h"
#include "apps/iptv_player/screens/iptv_lobby_screen_state.h"
#include "core/app_config.h"
#include "core/navigation/navigator.h"
#include "core/platform/url_launcher.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"
#include "notifier_fixture.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

// The lobby's logic over a real IptvNotifier talking to a loopback portal and list host.
class TestLobbyScreen : public QObject
{
    Q_OBJECT
    Navigator *nav = Navigator::navigatorKey();

    // The stack outlives a single test, so this leaves one screen on it and gives the depth checks
    // a fixed base: one more push makes 2.
    void resetNavigator() { nav->pushAndRemoveAll(QmlModules::startModeScreen()); }

private slots:
    void systemListsAreExactUrls()
    {
        NotifierFixture f; // points the DTT provider at loopback
        // Read after the fixture exists, because the fixture changes the address this returns.
        const QString tv = AppConfig::dttTvListUrl();
        QVERIFY(IptvLobbyScreenState::_isSystemPlaylist(tv));
        QVERIFY(IptvLobbyScreenState::_isSystemPlaylist(AppConfig::dttRadioListUrl()));
        // One character more and one character less must both fail, which rules out prefix
        // matching in either direction.
        QVERIFY(!IptvLobbyScreenState::_isSystemPlaylist(tv + "x"));
        QVERIFY(!IptvLobbyScreenState::_isSystemPlaylist(tv.chopped(1)));
        QCOMPARE(IptvLobbyScreenState::_getSystemPlaylistName(tv, "Mi nombre"), QString("TDT Channels TV"));
        // For a URL that is not a system list, the name passed in comes back unchanged.
        QCOMPARE(IptvLobbyScreenState::_getSystemPlaylistName(tv + "x", "Mi nombre"), QString("Mi nombre"));
        QCOMPARE(IptvLobbyScreenState::_getSystemPlaylistDescription(AppConfig::dttRadioListUrl()),
                 QString("Emisoras de radio pública y comercial de España"));
        QCOMPARE(IptvLobbyScreenState::_getSystemPlaylistDescription("http://x/a.m3u"), QString("Lista de reproducción M3U"));
    }

    void uploadAddressEncoding()
    {
        // Must be set before the calls below, since the address is built on this host.
        qputenv("VIREMO_PORTAL_URL", "https://portal.test");
        // A space becomes %20 rather than a plus sign, the slash is escaped, and é is written as
        // its two UTF-8 bytes, C3 A9.
        QCOMPARE(DeviceIdentity::uploadAddress("AA:BB:CC:00:11:22", "k y/é"),
                 QString("https://portal.test/upload?mac=AA%3ABB%3ACC%3A00%3A11%3A22&key=k%20y%2F%C3%A9"));
        // An empty key still leaves "key=" in the query; the parameter is not dropped.
        QCOMPARE(DeviceIdentity::uploadAddress("AA", ""), QString("https://portal.test/upload?mac=AA&key="));
        // These marks stay as they are, as in JavaScript's encodeURIComponent.
        // QUrl::toPercentEncoding with its defaults would escape ! * ' ( and ).
        QCOMPARE(DeviceIdentity::uploadAddress("a-b_c.d!e~f*g'h(i)", ""),
                 QString("https://portal.test/upload?mac=a-b_c.d!e~f*g'h(i)&key="));
    }

    // The expected values fit columns of at most 450 wide with gaps of 16 between them. At 900
    // there are 2 columns and one gap, so (900 - 16) / 2 = 442. At 901 a third column is needed:
    // (901 - 32) / 3 = 289.67, which becomes 289.
    void gridGeometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cell");
        QTest::newRow("900") << 900.0 << 2 << 442.0;
        QTest::newRow("901") << 901.0 << 3 << 289.0; // whole pixels, rounded down
        QTest::newRow("2701, 7 columns") << 2701.0 << 7 << 372.0;
        // Just past 8 x 450 = 3600, so a ninth column appears: (3600.5 - 128) / 9 = 385.83, cut to
        // 385.
        QTest::newRow("3600.5, 9 columns") << 3600.5 << 9 << 385.0;
        QTest::newRow("450") << 450.0 << 1 << 450.0;
        // A width of zero still gives one column, so the cell width never divides by zero.
        QTest::newRow("zero") << 0.0 << 1 << 0.0;
    }
    void gridGeometry()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, cell);
        QCOMPARE(IptvLobbyScreenState::gridColumns(width), columns);
        QCOMPARE(IptvLobbyScreenState::cellWidth(width), cell);
    }

    // An empty error string means the value is accepted.
    void editValidation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("urlError");
        QTest::newRow("ok") << "Lista" << "https://h/a.m3u" << "" << "";
        // Text made of spaces counts as empty, so the URL gets the "please enter" message and not
        // the "invalid" one.
        QTest::newRow("spaces") << "   " << "  " << "Por favor ingresa un nombre." << "Por favor ingresa la URL de la lista.";
        QTest::newRow("leading space") << "a" << " https://h/a.m3u" << "" << "Ingresa una URL válida (http/https).";
        // The scheme test is case-sensitive, although URL schemes in general are not.
        QTest::newRow("capital scheme") << "a" << "HTTPS://h/a.m3u" << "" << "Ingresa una URL válida (http/https).";
        QTest::newRow("ftp") << "a" << "ftp://h/a.m3u" << "" << "Ingresa una URL válida (http/https).";
    }
    void editValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, nameError);
        QFETCH(QString, urlError);
        QCOMPARE(IptvLobbyScreenState::validateName(name), nameError);
        QCOMPARE(IptvLobbyScreenState::validateUrl(url), urlError);
    }

    void deleteText()
    {
        QCOMPARE(IptvLobbyScreenState::deleteMessage("Mía"),
                 QString("¿Seguro que deseas eliminar la lista \"Mía\"? Esto no afectará las transmisiones físicas del "
                         "proveedor, pero se borrará de tu panel."));
    }

    // The second list is stored under another name but with the system TV address. It must land in
    // the system group with the fixed title, which shows that grouping and title follow the URL
    // and not the stored name.
    void groupsFollowTheState()
    {
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(10, "Privada", f.url("/mine.m3u")),
                      NotifierFixture::list(11, "Renamed TV", AppConfig::dttTvListUrl())});
        auto &n = f.make();
        f.load();
        IptvLobbyScreenState lobby;
        lobby.setNotifier(&n);
        QCOMPARE(lobby.privatePlaylists().size(), 1);
        QCOMPARE(lobby.privatePlaylists()[0].toMap()["badge"].toString(), QString("PRIVADA"));
        QCOMPARE(lobby.systemPlaylists().size(), 1);
        const QVariantMap tv = lobby.systemPlaylists()[0].toMap();
        QCOMPARE(tv["title"].toString(), QString("TDT Channels TV"));
        QCOMPARE(tv["badge"].toString(), QString("RECOMENDADA"));
    }

    void doubleActivationOpensOnePlayer()
    {
        resetNavigator();
        NotifierFixture f;
        f.server.routePrefix("/mine.m3u", [&](const LoopbackRequest &) { return LoopbackResponse{200, {{"Content-Type", "audio/x-mpegurl"}}, m3u({"Uno", "Dos"}), 300}; });
        f.storeLists({NotifierFixture::list(10, "Privada", f.url("/mine.m3u"))});
        auto &n = f.make();
        f.load();
        IptvLobbyScreenState lobby;
        lobby.fromMenu = true;
        lobby.setNotifier(&n);
        QSignalSpy opened(&lobby, &IptvLobbyScreenState::playerOpened);
        lobby.selectPlaylistAction(10, f.url("/mine.m3u"));
        // Called again without returning to the event loop, so the first selection is still
        // pending and this one has to be ignored.
        lobby.selectPlaylistAction(10, f.url("/mine.m3u"));
        QVERIFY(lobby.isSelecting());
        QTRY_COMPARE(opened.count(), 1);
        // QTRY_COMPARE stops at the first match, so this extra wait gives a late second opening
        // time to show up before the count is checked again.
        QTest::qWait(400);
        QCOMPARE(opened.count(), 1);
        // The start screen plus one player.
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->topScreen(), IptvLobbyScreenState::playerScreen());
        // The second activation must be dropped before it reaches the network, not merely before
        // navigation.
        QCOMPARE(f.server.requestsTo("/mine.m3u").size(), 1);
    }

    void returnToPlayerPopsAndFailureShowsTheError()
    {
        resetNavigator();
        // Builds the stack start, player, lobby, with depth 3, as if the lobby had been opened
        // over a running player.
        nav->push(QmlModules::playerScreen());
        nav->push(QmlModules::lobbyScreen());
        NotifierFixture f;
        f.server.routePrefix("/good.m3u", [](const LoopbackRequest &) { return LoopbackResponse{200, {{"Content-Type", "audio/x-mpegurl"}}, m3u({"Uno"})}; });
        f.server.routePrefix("/bad.m3u", [](const LoopbackRequest &) { return LoopbackResponse{404, {}, "no"}; });
        f.storeLists({NotifierFixture::list(10, "Buena", f.url("/good.m3u")), NotifierFixture::list(11, "Mala", f.url("/bad.m3u"))});
        auto &n = f.make();
        f.load();
        IptvLobbyScreenState lobby;
        lobby.fromMenu = true;
        lobby.returnToPlayer = true;
        lobby.setNotifier(&n);

        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        // The failing list goes first because a failure leaves the stack alone, so the successful
        // selection below can still start from depth 3.
        lobby.selectPlaylistAction(11, f.url("/bad.m3u"));
        QTRY_COMPARE(notices.count(), 1);
        // The notice shows the notifier's own error text, so that optional must hold a value by
        // the time the notice appears.
        QCOMPARE(SnackBarService::instance()->text(), *n.state().errorMessage);
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QCOMPARE(nav->depth(), 3);

        lobby.selectPlaylistAction(10, f.url("/good.m3u"));
        // Success pops the lobby instead of pushing another player, hence 3 to 2 and not 4.
        QTRY_COMPARE(nav->depth(), 2); // back to the player screen below
        QCOMPARE(nav->topScreen(), QmlModules::playerScreen());
    }

    void editAndDeleteReportOutcomes()
    {
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(10, "Vieja", f.url("/old.m3u")), NotifierFixture::list(12, "Otra", f.url("/o.m3u"))});
        auto &n = f.make();
        f.load();
        IptvLobbyScreenState lobby;
        lobby.setNotifier(&n);
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);

        lobby.saveEdit(10, f.url("/old.m3u"), "  ", "https://h/x.m3u"); // invalid: nothing happens
        // An absence cannot be polled for, so the event loop gets a fixed time in which a wrong
        // notice could appear.
        QTest::qWait(100);
        QCOMPARE(notices.count(), 0);

        lobby.saveEdit(10, f.url("/old.m3u"), "  Nueva  ", " https://h/x.m3u"); // leading space in the URL is refused too
        QTest::qWait(100);
        QCOMPARE(notices.count(), 0);

        // The URL is validated as typed and trimmed afterwards, so trailing spaces pass and are
        // removed while a leading one fails the scheme check. The name is trimmed at both ends.
        lobby.saveEdit(10, f.url("/old.m3u"), "  Nueva  ", "https://h/x.m3u  ");
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(SnackBarService::instance()->text(), QString("Lista actualizada correctamente."));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kGreen);
        // The edited list keeps its position at index 0.
        QCOMPARE(n.state().playlists[0].name, QString("Nueva"));
        QCOMPARE(n.state().playlists[0].url, QString("https://h/x.m3u"));

        lobby.confirmDelete(12, f.url("/o.m3u"));
        // The spy's count is cumulative: one notice from the edit and one from this deletion.
        QTRY_COMPARE(notices.count(), 2);
        QCOMPARE(SnackBarService::instance()->text(), QString("Lista eliminada correctamente."));
        // Red also marks a successful deletion, so the colour alone does not tell success from
        // failure.
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QCOMPARE(lobby.privatePlaylists().size(), 1);
    }

    // The built-in lists are 1 and 2, and the portal brings a list 1 and two lists whose ids are
    // not numbers: every card opens, edits or deletes its own list and no other, signed in or not.
    void eachCardActsOnItsOwnList_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("target");
        QTest::newRow("open the portal's list 1") << "open" << false << "/p1.m3u";
        // The second of the two is the telling one: if both received the same substitute id, a
        // lookup by id would stop at the first.
        QTest::newRow("open the second list without a number") << "open" << false << "/def.m3u";
        QTest::newRow("edit signed out") << "edit" << false << "/p1.m3u";
        QTest::newRow("edit signed in") << "edit" << true << "/p1.m3u";
        QTest::newRow("delete signed out") << "delete" << false << "/p1.m3u";
        QTest::newRow("delete signed in") << "delete" << true << "/p1.m3u";
    }
    void eachCardActsOnItsOwnList()
    {
        QFETCH(QString, action);
        QFETCH(bool, signedIn);
        QFETCH(QString, target);
        resetNavigator();
        NotifierFixture f;
        // Stored with ids 1 and 2, so id 1 clashes with the portal's first list below.
        f.storeLists({NotifierFixture::list(1, "TDT Channels TV", AppConfig::dttTvListUrl()),
                      NotifierFixture::list(2, "TDT Channels Radio", AppConfig::dttRadioListUrl())});
        // The three-argument form of arg replaces all markers in one pass, so a percent sign
        // inside one URL cannot be taken for a marker.
        const QString portal = QStringLiteral("{\"success\":true,\"playlists\":[{\"id\":1,\"name\":\"Uno\",\"url\":\"%1\"},"
                                              "{\"id\":\"abc\",\"name\":\"ABC\",\"url\":\"%2\"},{\"id\":\"def\",\"name\":\"DEF\",\"url\":\"%3\"}]}")
                                   .arg(f.url("/p1.m3u"), f.url("/abc.m3u"), f.url("/def.m3u"));
        f.server.routePrefixJson("/api/apps/iptv_player/device-playlists", 200, portal.toUtf8());
        // Each list holds a single channel named after its path without the slash, so the loaded
        // channel reveals which list was fetched. The handler copies the path because it outlives
        // the loop variable.
        for (const QString path : {"/p1.m3u", "/abc.m3u", "/def.m3u", "/lists/tv.m3u"})
            f.server.route(path.toUtf8(), [path](const LoopbackRequest &) { return LoopbackResponse{200, {}, m3u({path.mid(1)})}; });
        f.server.route("/api/apps/iptv_player/1", [&f](const LoopbackRequest &) {
            return LoopbackResponse::json(200, QStringLiteral("{\"success\":true,\"playlist\":{\"id\":1,\"userId\":0,\"name\":\"Nueva\","
                                                              "\"url\":\"%1\",\"createdAt\":\"2024-06-01T08:00:00.000Z\"}}")
                                                   .arg(f.url("/nueva.m3u")).toUtf8());
        });
        auto &n = f.make(signedIn);
        f.load();
        const QList<IptvPlaylistModel> before = n.state().playlists;
        // Two stored lists plus three from the portal.
        QCOMPARE(before.size(), 5);
        QSet<qint64> ids;
        for (const auto &p : before)
            ids.insert(p.id);
        // A set drops duplicates, so 5 proves the ids are distinct. With the portal's list keeping
        // 1, the built-in that was stored as 1 must now carry another id.
        QCOMPARE(ids.size(), 5); // every list has an id of its own
        const auto chosen = std::find_if(before.cbegin(), before.cend(), [&](const IptvPlaylistModel &p) { return p.url == f.url(target); });
        QVERIFY(chosen != before.cend());
        if (target == "/p1.m3u")
            QCOMPARE(chosen->id, 1); // the portal's own id is kept

        IptvLobbyScreenState lobby;
        lobby.fromMenu = true;
        lobby.setNotifier(&n);
        QVariantMap card;
        // The card is looked up by URL, since the ids are what is being tested. The id and URL are
        // then taken from the card itself, so the check covers the values the lobby publishes.
        for (const QVariant &c : lobby.privatePlaylists())
            if (c.toMap()["url"] == f.url(target))
                card = c.toMap();
        QVERIFY(!card.isEmpty());
        const qint64 id = card["id"].toLongLong();
        const QString url = card["url"].toString();
        if (action == "open") {
            lobby.selectPlaylistAction(id, url);
            // Not parsing is also true before parsing begins, so the wait needs loaded channels as
            // well.
            QTRY_VERIFY(!n.isParsing() && !n.state().channels.isEmpty());
            QCOMPARE(n.state().activePlaylist->url, f.url(target));
            QCOMPARE(n.state().channels.first().name, target.mid(1));
            QCOMPARE(n.state().playlists, before);
            return;
        }
        if (action == "edit")
            lobby.saveEdit(id, url, "Nueva", f.url("/nueva.m3u"));
        else
            lobby.confirmDelete(id, url);
        QTRY_VERIFY(!n.isLoading());
        QVERIFY(!n.state().errorMessage);
        // The expected result starts as a copy of the lists before the action, and only the chosen
        // position is changed. Comparing whole lists then also catches a change of order.
        QList<IptvPlaylistModel> expected = before;
        const qsizetype at = chosen - before.cbegin();
        if (action == "edit") {
            QCOMPARE(n.state().playlists[at].name, QStringLiteral("Nueva"));
            QCOMPARE(n.state().playlists[at].url, f.url("/nueva.m3u"));
            // Name and URL were checked just above, so the edited entry is copied whole and the
            // comparison below is about the other four.
            expected[at] = n.state().playlists[at];
        } else {
            expected.removeAt(at);
        }
        QCOMPARE(n.state().playlists, expected); // no other list changed
        // Signed in, the change goes to the portal once; signed out, it stays local and sends no
        // request.
        QCOMPARE(f.server.requestsTo("/api/apps/iptv_player/1").size(), signedIn ? 1 : 0);
    }

    // A failed launch of the upload page is logged without the device key the address carries.
    void failedUploadLaunchLogsNoKey_data()
    {
        QTest::addColumn<bool>("fromDialogLink");
        QTest::addColumn<QString>("line");
        QTest::newRow("QR code or panel link") << false << "Error launching upload url: ";
        QTest::newRow("dialog link") << true << "Error launching url: ";
    }
    void failedUploadLaunchLogsNoKey()
    {
        QFETCH(bool, fromDialogLink);
        QFETCH(QString, line);
        NotifierFixture f;
        // The id and key are stored before the notifier is made so that it loads known values.
        f.prefs->setString("iptv_device_id", "0A:1B:2C:3D:4E:5F");
        f.secrets->setValue("iptv_device_key", "secret-device-key-77");
        auto &n = f.make();
        f.load();
        // Without this check, the search for the key in the log would also pass if another key
        // were in use.
        QCOMPARE(n.deviceKey(), QStringLiteral("secret-device-key-77"));
        IptvLobbyScreenState lobby;
        lobby.setNotifier(&n);
        UrlLauncher::instance()->setOpenerForTesting([](const QUrl &) { return false; });
        // A Qt message handler is a plain function pointer, so the lambda cannot capture. A static
        // local can be used without capture, but it survives between data rows and has to be
        // cleared.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
        lobby.openUploadPage(fromDialogLink);
        // The handler and the opener are restored before the checks, because a failing check
        // returns from the test at once.
        qInstallMessageHandler(previous);
        UrlLauncher::instance()->setOpenerForTesting({});
        // The escaped start of the device id proves that the right line was captured, so the
        // absence of the key below means something.
        QVERIFY(std::any_of(messages.cbegin(), messages.cend(), [&](const QString &m) { return m.contains(line) && m.contains("0A%3A1B"); }));
        for (const QString &m : std::as_const(messages))
            QVERIFY2(!m.contains("secret-device-key-77"), qPrintable(m));
    }

    void qrDialogSyncAndUploadPage()
    {
        NotifierFixture f;
        auto &n = f.make();
        f.load();
        IptvLobbyScreenState lobby;
        lobby.setNotifier(&n);
        QList<QUrl> opened;
        // The opener refers to a local list, so it has to be removed before this test returns.
        UrlLauncher::instance()->setOpenerForTesting([&](const QUrl &u) { opened << u; return true; });
        lobby.openUploadPage();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].toString().startsWith(f.url("/upload?mac=")));
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        lobby.syncFromCloud();
        // Checked straight after the call with no wait: the notice must be posted at once, not
        // when the sync ends.
        QCOMPARE(SnackBarService::instance()->text(), QString("Sincronizando listas desde la nube..."));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kGreen);
        UrlLauncher::instance()->setOpenerForTesting({});
    }
};

int main(int argc, char **argv)
{
    // Comes before the application object and the fixtures are created, so they start with its
    // effect in place.
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestLobbyScreen t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_lobby_screen.moc"
