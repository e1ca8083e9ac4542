#include "apps/iptv_player/screens/iptv_lobby_screen_state.h"
#include "core/app_config.h"
#include "core/navigation/navigator.h"
#include "core/platform/url_launcher.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"
#include "notifier_fixture.h"

#include <QSignalSpy>
#include <QtTest>

// The lobby's logic over a real IptvNotifier talking to a loopback portal and list host.
class TestLobbyScreen : public QObject
{
    Q_OBJECT
    Navigator *nav = Navigator::navigatorKey();

    void resetNavigator() { nav->pushAndRemoveAll(QmlModules::startModeScreen()); }

private slots:
    void systemListsAreExactUrls()
    {
        NotifierFixture f; // points the DTT provider at loopback
        const QString tv = AppConfig::dttTvListUrl();
        QVERIFY(IptvLobbyScreenState::_isSystemPlaylist(tv));
        QVERIFY(IptvLobbyScreenState::_isSystemPlaylist(AppConfig::dttRadioListUrl()));
        QVERIFY(!IptvLobbyScreenState::_isSystemPlaylist(tv + "x"));
        QVERIFY(!IptvLobbyScreenState::_isSystemPlaylist(tv.chopped(1)));
        QCOMPARE(IptvLobbyScreenState::_getSystemPlaylistName(tv, "Mi nombre"), QString("TDT Channels TV"));
        QCOMPARE(IptvLobbyScreenState::_getSystemPlaylistName(tv + "x", "Mi nombre"), QString("Mi nombre"));
        QCOMPARE(IptvLobbyScreenState::_getSystemPlaylistDescription(AppConfig::dttRadioListUrl()),
                 QString("Emisoras de radio pública y comercial de España"));
        QCOMPARE(IptvLobbyScreenState::_getSystemPlaylistDescription("http://x/a.m3u"), QString("Lista de reproducción M3U"));
    }

    void uploadAddressEncoding()
    {
        qputenv("VIREMO_PORTAL_URL", "https://portal.test");
        QCOMPARE(IptvLobbyScreenState::uploadAddressFor("AA:BB:CC:00:11:22", "k y/é"),
                 QString("https://portal.test/upload?mac=AA%3ABB%3ACC%3A00%3A11%3A22&key=k%20y%2F%C3%A9"));
        QCOMPARE(IptvLobbyScreenState::uploadAddressFor("AA", ""), QString("https://portal.test/upload?mac=AA&key="));
        QCOMPARE(IptvLobbyScreenState::uploadAddressFor("a-b_c.d!e~f*g'h(i)", ""),
                 QString("https://portal.test/upload?mac=a-b_c.d!e~f*g'h(i)&key="));
    }

    void gridGeometry_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("cell");
        QTest::newRow("900") << 900.0 << 2 << 442.0;
        QTest::newRow("901") << 901.0 << 3 << (901.0 - 32) / 3;
        QTest::newRow("450") << 450.0 << 1 << 450.0;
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

    void editValidation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("urlError");
        QTest::newRow("ok") << "Lista" << "https://h/a.m3u" << "" << "";
        QTest::newRow("spaces") << "   " << "  " << "Por favor ingresa un nombre." << "Por favor ingresa la URL de la lista.";
        QTest::newRow("leading space") << "a" << " https://h/a.m3u" << "" << "Ingresa una URL válida (http/https).";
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
        lobby.selectPlaylistAction(10);
        lobby.selectPlaylistAction(10);
        QVERIFY(lobby.isSelecting());
        QTRY_COMPARE(opened.count(), 1);
        QTest::qWait(400);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->topScreen(), IptvLobbyScreenState::playerScreen());
        QCOMPARE(f.server.requestsTo("/mine.m3u").size(), 1);
    }

    void returnToPlayerPopsAndFailureShowsTheError()
    {
        resetNavigator();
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
        lobby.selectPlaylistAction(11);
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(SnackBarService::instance()->text(), *n.state().errorMessage);
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QCOMPARE(nav->depth(), 3);

        lobby.selectPlaylistAction(10);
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

        lobby.saveEdit(10, "  ", "https://h/x.m3u"); // invalid: nothing happens
        QTest::qWait(100);
        QCOMPARE(notices.count(), 0);

        lobby.saveEdit(10, "  Nueva  ", " https://h/x.m3u"); // leading space in the URL is refused too
        QTest::qWait(100);
        QCOMPARE(notices.count(), 0);

        lobby.saveEdit(10, "  Nueva  ", "https://h/x.m3u  ");
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(SnackBarService::instance()->text(), QString("Lista actualizada correctamente."));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kGreen);
        QCOMPARE(n.state().playlists[0].name, QString("Nueva"));
        QCOMPARE(n.state().playlists[0].url, QString("https://h/x.m3u"));

        lobby.confirmDelete(12);
        QTRY_COMPARE(notices.count(), 2);
        QCOMPARE(SnackBarService::instance()->text(), QString("Lista eliminada correctamente."));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QCOMPARE(lobby.privatePlaylists().size(), 1);
    }

    void qrDialogSyncAndUploadPage()
    {
        NotifierFixture f;
        auto &n = f.make();
        f.load();
        IptvLobbyScreenState lobby;
        lobby.setNotifier(&n);
        QList<QUrl> opened;
        UrlLauncher::instance()->setOpenerForTesting([&](const QUrl &u) { opened << u; return true; });
        lobby.openUploadPage();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].toString().startsWith(f.url("/upload?mac=")));
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        lobby.syncFromCloud();
        QCOMPARE(SnackBarService::instance()->text(), QString("Sincronizando listas desde la nube..."));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kGreen);
        UrlLauncher::instance()->setOpenerForTesting({});
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestLobbyScreen t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_lobby_screen.moc"
