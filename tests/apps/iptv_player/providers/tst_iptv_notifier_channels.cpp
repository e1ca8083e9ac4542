// IptvNotifier: the playing entry, favourites, recents and watch progress.
#include "apps/iptv_player/providers/iptv_channel_list_model.h"
#include "notifier_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

namespace {
IptvChannelModel entry(const QString &name, bool favorite = false)
{
    return IptvChannelModel{name, "http://s/" + name, "http://logo/" + name, "Noticias", "Live TV", favorite, std::nullopt, std::nullopt};
}
// Keeps the list order and repeated URLs, so a comparison with a QStringList checks order and
// duplicates as well as content.
QStringList urls(const QList<IptvChannelModel> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.streamUrl;
    return out;
}
} // namespace

// The class has no fields: each test builds its own NotifierFixture, sets up preferences and
// server routes on it, and then calls make() for the notifier. Routes and stored values that a
// load should see have to be in place before that load runs.
class TestIptvNotifierChannels : public QObject
{
    Q_OBJECT
private slots:
    // One selectChannel call has to update the active entry, the map handed to QML and the recents
    // together. Clearing is checked both in the state and through the getter.
    void selectAndClearActiveChannel()
    {
        NotifierFixture f;
        auto &iptv = f.make();
        iptv.selectChannel(entry("A"));
        QCOMPARE(iptv.state().activeChannel->name, QStringLiteral("A"));
        QCOMPARE(iptv.activeChannelMap().value("streamUrl").toString(), QStringLiteral("http://s/A"));
        QCOMPARE(urls(iptv.state().recents), QStringList({"http://s/A"}));
        iptv.clearActiveChannel();
        QVERIFY(!iptv.state().activeChannel);
        QVERIFY(!iptv.hasActiveChannel());
    }

    void recentsKeepFifteenWithoutDuplicates()
    {
        NotifierFixture f;
        auto &iptv = f.make();
        // Sixteen selections, "0" to "15", pass the limit of fifteen by one. The newest goes to
        // the front, so "15" is first, "0" has dropped off and "1" is last.
        for (int i = 0; i < 16; ++i)
            iptv.selectChannel(entry(QString::number(i)));
        QCOMPARE(iptv.state().recents.size(), 15);
        QCOMPARE(iptv.state().recents.first().name, QStringLiteral("15"));
        QCOMPARE(iptv.state().recents.last().name, QStringLiteral("1"));
        // Selecting a remembered entry moves it to the front instead of adding it again, so the
        // size stays 15 and its URL occurs once.
        iptv.selectChannel(entry("7"));
        QCOMPARE(iptv.state().recents.size(), 15);
        QCOMPARE(iptv.state().recents.first().name, QStringLiteral("7"));
        QCOMPARE(urls(iptv.state().recents).count("http://s/7"), 1);
        // Played but not remembered: an entry without a stream URL.
        iptv.selectChannel(IptvChannelModel{"Empty", ""});
        QCOMPARE(iptv.state().activeChannel->name, QStringLiteral("Empty"));
        QCOMPARE(iptv.state().recents.first().name, QStringLiteral("7"));
        // Stored in the order shown; a new notifier reads them back.
        const auto stored = QJsonDocument::fromJson(f.prefs->getString("iptv_local_recents")->toUtf8()).array();
        QCOMPARE(stored.size(), 15);
        QCOMPARE(stored[0].toObject().value("name").toString(), QStringLiteral("7"));
        // Copied out before the reset below, because the reference iptv must not be used once its
        // notifier is gone.
        const QStringList shown = urls(iptv.state().recents);
        f.iptv.reset();
        // The second notifier is built over the same fixture, so what it shows after loading can
        // only have come from the stored recents.
        auto &again = f.make();
        f.load();
        QCOMPARE(urls(again.state().recents), shown);
    }

    // The isFavorite flag of the entry passed in decides the direction: an unflagged entry is
    // added, a flagged one removed. The lists already held are not consulted first, which is how
    // duplicates can arise.
    void toggleFavoriteSignedOut()
    {
        NotifierFixture f;
        auto &iptv = f.make();
        const IptvChannelModel a = entry("A");
        iptv.selectChannel(a);
        QCoro::waitFor(iptv.toggleFavorite(a));
        QCOMPARE(urls(iptv.state().favorites), QStringList({"http://s/A"}));
        QVERIFY(iptv.state().favorites[0].isFavorite);
        // The active channel and the recents show the flag too, so one toggle has to reach three
        // places in the state.
        QVERIFY(iptv.state().activeChannel->isFavorite);
        QVERIFY(iptv.state().recents[0].isFavorite);
        QCOMPARE(static_cast<IptvChannelListModel *>(iptv.favoritesModel())->count(), 1);
        // Duplicates all go when the favourite is removed.
        QCoro::waitFor(iptv.toggleFavorite(entry("A")));
        QCoro::waitFor(iptv.toggleFavorite(entry("A")));
        // The first toggle added one entry and the two unflagged ones after it added two more with
        // the same URL, which makes three. The single flagged toggle that follows clears them
        // together.
        QCOMPARE(iptv.state().favorites.size(), 3);
        QCoro::waitFor(iptv.toggleFavorite(entry("A", true)));
        QVERIFY(iptv.state().favorites.isEmpty());
        QVERIFY(!iptv.state().activeChannel->isFavorite);
        // An emptied list is written as an empty array; the key is not removed.
        QCOMPARE(f.prefs->getString("iptv_local_favorites").value(), QStringLiteral("[]"));
        QVERIFY(f.server.requestsTo("/api/apps/iptv_player/favorites").isEmpty());
    }

    void toggleFavoriteSignedIn_syncsWithPortal()
    {
        NotifierFixture f;
        // After loading, this list is the active one, and its id 42 is the playlistId expected in
        // the POST body.
        f.storeLists({NotifierFixture::list(42, "Mine", "http://lists.test/a.m3u")});
        f.server.routePrefixJson("/api/apps/iptv_player/favorites", 200, "{}");
        auto &iptv = f.make(true);
        f.load();
        IptvChannelModel a = entry("A");
        // Without a category the body must still carry the key, with a JSON null.
        a.category.reset();
        QCoro::waitFor(iptv.toggleFavorite(a));
        // The entry taken from the state is flagged as a favourite, so this second toggle removes
        // it and sends the DELETE.
        QCoro::waitFor(iptv.toggleFavorite(iptv.state().favorites[0]));
        const auto requests = f.server.requestsTo("/api/apps/iptv_player/favorites");
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        // Compared byte for byte, so the order of the keys counts as well as their values.
        const QByteArray added = "{\"playlistId\":42,\"name\":\"A\",\"streamUrl\":\"http://s/A\",\"logoUrl\":\"http://logo/A\",\"category\":null}";
        QCOMPARE(requests[0].body, added);
        QCOMPARE(requests[0].headers.value("authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(requests[1].method, QByteArray("DELETE"));
        // A removal names the favourite by its stream URL alone.
        const QByteArray removed = "{\"streamUrl\":\"http://s/A\"}";
        QCOMPARE(requests[1].body, removed);
    }

    // A favourite call that gets no answer reloads lists and favourites; the local change stays.
    void favoriteSyncFailureReloads()
    {
        NotifierFixture f;
        auto &iptv = f.make(true);
        f.load();
        f.server.clearRequests();
        // Changed after the notifier was built and loaded, so the toggle must read the address at
        // the time of the call. A connection to this local port is expected to fail at once.
        qputenv("VIREMO_PORTAL_URL", "http://127.0.0.1:1");
        // Created after the first load, so messages from that load cannot satisfy the checks
        // below.
        LogCapture log;
        QCoro::waitFor(iptv.toggleFavorite(entry("A")));
        QVERIFY(log.contains("[IPTV Provider] Error syncing favorite with backend: "));
        // The reload can outlast the awaited toggle, so the test polls for up to 20 seconds until
        // the reload has logged its own failure and loading has ended.
        QVERIFY(waitUntil([&] { return log.contains("[IPTV Provider] Cloud sync error or offline: ") && !iptv.isLoading(); }, 20000));
        QCOMPARE(urls(iptv.state().favorites), QStringList({"http://s/A"}));
    }

    // Qt Test runs watchProgress once for each row. The row with 0 seconds makes sure that zero is
    // stored and sent as a value and not taken for "nothing to save".
    void watchProgress_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("seconds");
        QTest::newRow("signed out") << false << 125;
        QTest::newRow("signed in") << true << 125;
        QTest::newRow("watched to the end") << true << 0;
    }
    void watchProgress()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, seconds);
        NotifierFixture f;
        f.server.routePrefixJson("/api/apps/iptv_player/progress", 200, "{}");
        auto &iptv = f.make(signedIn);
        QCoro::waitFor(iptv.saveWatchProgress("http://vod/movie/1.mkv", seconds));
        // The preference key is a fixed prefix followed by the full stream URL, so each film has
        // its own position. It is written whether or not the user is signed in.
        QCOMPARE(f.prefs->getInt("iptv_vod_progress:http://vod/movie/1.mkv").value(), seconds);
        const auto requests = f.server.requestsTo("/api/apps/iptv_player/progress");
        QCOMPARE(requests.size(), signedIn ? 1 : 0);
        if (signedIn) {
            QCOMPARE(requests[0].method, QByteArray("POST"));
            // The seconds travel as a bare JSON number: 125 gives "seconds":125, without quotes.
            const QByteArray expected = QString::fromUtf8("{\"streamUrl\":\"http://vod/movie/1.mkv\",\"seconds\":%1}").arg(seconds).toUtf8();
            QCOMPARE(requests[0].body, expected);
            QCOMPARE(requests[0].headers.value("authorization"), QByteArray("Bearer tok-123"));
        }
    }

    // QML views bind to the notifier's properties and follow every published state.
    void qmlBindingsFollowTheState()
    {
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u")});
        auto &iptv = f.make();
        // Declared after the fixture and before the view, so destruction runs view, component,
        // engine, notifier and the bindings never outlive the object they read.
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("iptv", &iptv);
        QQmlComponent component(&engine);
        // The has... flags and the length guard the nested reads, so each binding has a plain
        // empty string to fall back on while nothing is loaded or playing.
        component.setData("import QtQml\n"
                          "QtObject {\n"
                          "  property int lists: iptv.playlists.length\n"
                          "  property string firstName: iptv.playlists.length > 0 ? iptv.playlists[0].name : ''\n"
                          "  property string device: iptv.deviceId\n"
                          "  property int recents: iptv.recents.count\n"
                          "  property string playing: iptv.hasActiveChannel ? iptv.activeChannel.name : ''\n"
                          "  property string active: iptv.hasActivePlaylist ? iptv.activePlaylist.url : ''\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        // create() returns null when the QML text does not compile, and errorString() then gives
        // the reason.
        QVERIFY2(view, qPrintable(component.errorString()));
        // Read before the load, so the 1 expected afterwards shows that the binding was evaluated
        // again on the same view.
        QCOMPARE(view->property("lists").toInt(), 0);
        f.load();
        QCOMPARE(view->property("lists").toInt(), 1);
        QCOMPARE(view->property("firstName").toString(), QStringLiteral("Mine"));
        QCOMPARE(view->property("device").toString(), iptv.deviceId());
        QCOMPARE(view->property("active").toString(), QStringLiteral("http://lists.test/a.m3u"));
        // QML hands entries over as maps, so the channel goes through its JSON form to take the
        // same route as a delegate's click.
        QVariantMap a = entry("A").toJson().toVariantMap();
        iptv.selectChannelEntry(a);
        QCOMPARE(view->property("playing").toString(), QStringLiteral("A"));
        QCOMPARE(view->property("recents").toInt(), 1);
    }

    // The QML channel model reports a toggled favourite as a changed row, not a reset.
    void channelModelUpdatesRowsInPlace()
    {
        NotifierFixture f;
        f.server.routePrefix("/list.m3u", [](const LoopbackRequest &) { return LoopbackResponse{200, {}, m3u({"Uno", "Dos", "Tres"})}; });
        auto &iptv = f.make();
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", f.url("/list.m3u"))));
        auto *model = static_cast<IptvChannelListModel *>(iptv.channelsModel());
        QCOMPARE(model->rowCount(), 3);
        // The spies start after the list has been loaded, so signals from filling the model are
        // not counted.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // Nothing is awaited here, so the changed row has to be reported before this call returns.
        iptv.toggleFavoriteEntry(model->get(1));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 1);
        // The first argument of dataChanged is the top left index. Row 1 is "Dos", the entry
        // toggled above.
        QCOMPARE(changed[0][0].toModelIndex().row(), 1);
        QVERIFY(model->data(model->index(1), IptvChannelListModel::IsFavoriteRole).toBool());
        QVERIFY(!model->data(model->index(0), IptvChannelListModel::IsFavoriteRole).toBool());
    }
};

// The application object has to exist before the tests, because waiting for coroutines and network
// replies runs an event loop. The value returned by qExec becomes the exit code, and it is
// non-zero when a test fails.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvNotifierChannels t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_iptv_notifier_channels.moc"
