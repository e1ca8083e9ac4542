// IptvNotifier: device identity, stored and portal lists, edits and deletions.
#include "apps/iptv_player/providers/device_identity.h"
#include "notifier_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Most tests follow one path: put lists, ids or keys into the fixture's stores, set the portal's
// answers, build the notifier with make(), run load(), then compare the published state, the
// stored text and the requests the server saw. Routes can be replaced between two loads to play a
// portal whose answer has changed. Each test has its own fixture, so no state passes through this
// class.
class TestIptvNotifierLists : public QObject
{
    Q_OBJECT
private slots:
    // Construction loads the lists and the guide; each guide load raises epgVersion, and the
    // notifier answers programmes through the guide it owns.
    void constructionLoadsListsAndGuide()
    {
        NotifierFixture f;
        // The programme began 600 seconds ago and lasts 1800, so it is on the air during the test,
        // with 1200 seconds left. A guide that hides finished programmes would still return it.
        const qint64 start = QDateTime::currentSecsSinceEpoch() - 600;
        f.server.routePrefixJson("/epg/TV.json", 200,
                        QStringLiteral("[{\"name\":\"La 1\",\"events\":[{\"hi\":%1,\"hf\":%2,\"t\":\"Telediario\",\"d\":\"\"}]}]")
                            .arg(start).arg(start + 1800).toUtf8());
        // Here make() has to start the loads by itself, where the other tests call load() when
        // they need it.
        f.options.startLoading = true;
        auto &iptv = f.make();
        // Lists and guide load on their own, in no fixed order, so the wait covers both results
        // and the end of loading. The version must be exactly 1 after one guide load.
        QVERIFY(waitUntil([&] { return iptv.epgVersion() == 1 && !iptv.state().playlists.isEmpty() && !iptv.isLoading(); }, 20000));
        // The JSON guide gave an answer, so the XML guide must not have been asked for.
        QVERIFY(f.server.requestsTo("/guiatv.xml").isEmpty());
        const auto programmes = iptv.getEpgForChannel(IptvChannelModel{"La 1", "http://s/la1"});
        QCOMPARE(programmes.size(), 1);
        QCOMPARE(programmes[0].title, QStringLiteral("Telediario"));
        // The event came with an empty "d", which is replaced by a standard text for display.
        QCOMPARE(programmes[0].description, QStringLiteral("Sin descripción disponible."));
        // The map form, as QML passes it, must find the same programme as the typed channel above.
        QVariantMap entry{{"name", "La 1"}, {"streamUrl", "http://s/la1"}};
        QCOMPARE(iptv.epgForEntry(entry).size(), 1);
    }

    // Every session state published after the notifier exists reloads the lists.
    void sessionChangesReload()
    {
        NotifierFixture f;
        f.makeAuth(false);
        auto &iptv = f.make();
        // Building the notifier without starting a load sends nothing, so the requests counted
        // below come from the session changes.
        QVERIFY(f.server.requestsTo("/api/apps/iptv_player/device-playlists").isEmpty());
        QCoro::waitFor(f.auth->_loadSession());
        // Loading the session publishes more than one state and each of them starts a reload,
        // hence at least two requests. The exact number is left open.
        QVERIFY(waitUntil([&] { return f.server.requestsTo("/api/apps/iptv_player/device-playlists").size() >= 2 && !iptv.isLoading(); }, 20000));
        // Nothing was stored beforehand, so these are the two default lists.
        QCOMPARE(iptv.state().playlists.size(), 2);
    }

    // A usable id is six pairs of hexadecimal digits, joined by colons or dashes, in either case.
    // Five pairs or a letter such as G make it unusable. The last row gives a null string, which
    // stands for an id that was never stored.
    void deviceIdentity_data()
    {
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<bool>("kept");
        QTest::newRow("lower case with dashes") << "0a-1b-2c-3d-4e-5f" << true;
        QTest::newRow("upper case with colons") << "0A:1B:2C:3D:4E:5F" << true;
        QTest::newRow("too short") << "0A:1B:2C:3D:4E" << false;
        QTest::newRow("not hexadecimal") << "0G:1B:2C:3D:4E:5F" << false;
        QTest::newRow("missing") << QString() << false;
    }
    void deviceIdentity()
    {
        QFETCH(QString, storedId);
        QFETCH(bool, kept);
        NotifierFixture f;
        // Tests for null and not for empty, so that the "missing" row leaves the preference unset.
        if (!storedId.isNull())
            f.prefs->setString("iptv_device_id", storedId);
        // Stored for every row, including those whose id is rejected, so that the branch for a new
        // id can show that the old key does not survive.
        f.secrets->setValue("iptv_device_key", "key-1");
        auto &iptv = f.make();
        f.load();
        const QString id = iptv.state().deviceId;
        if (kept) {
            // A usable id is kept exactly as stored; the lower case one with dashes is not
            // rewritten to upper case or colons.
            QCOMPARE(id, storedId);
            QCOMPARE(iptv.state().deviceKey.value_or(QString()), QStringLiteral("key-1"));
            QCOMPARE(iptv.deviceKey(), QStringLiteral("key-1"));
        } else {
            // An unusable id is replaced by a generated one, which must pass the same validity
            // check, be written in upper case with colons, and be saved so that the next start
            // finds it.
            QVERIFY(DeviceIdentity::isValidId(id));
            QCOMPARE(id, id.toUpper());
            QVERIFY(id.contains(':'));
            QCOMPARE(f.prefs->getString("iptv_device_id").value(), id);
            // The key belongs to the id it was issued for, so a new id starts without one, both in
            // the state and in the secret store.
            QVERIFY(!iptv.state().deviceKey);
            QVERIFY(!f.secrets->value("iptv_device_key")); // a key of the old id is dropped
        }
        // The portal is asked with the id (and the key when one is known), without authorization.
        const auto requests = f.server.requestsTo("/api/apps/iptv_player/device-playlists");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].query.queryItemValue("deviceId", QUrl::FullyDecoded), id);
        // The flag kept serves as the expected value: the key is sent only in the rows where the
        // id, and with it the key, survived.
        QCOMPARE(requests[0].query.hasQueryItem("key"), kept);
        QVERIFY(!requests[0].headers.contains("authorization"));
        QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
    }

    // Query values are percent-encoded: a key with delimiters reaches the portal unchanged.
    void deviceQueryValuesEncoded()
    {
        NotifierFixture f;
        f.prefs->setString("iptv_device_id", "0A:1B:2C:3D:4E:5F");
        // Each special character would break a query put together by plain joining: & and = split
        // it into further items, + may be read as a space, and # starts the fragment.
        f.secrets->setValue("iptv_device_key", "a&b=c+d e#f");
        f.make();
        f.load();
        const auto requests = f.server.requestsTo("/api/apps/iptv_player/device-playlists");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].query.queryItemValue("key", QUrl::FullyDecoded), QStringLiteral("a&b=c+d e#f"));
        QCOMPARE(requests[0].query.queryItemValue("deviceId", QUrl::FullyDecoded), QStringLiteral("0A:1B:2C:3D:4E:5F"));
        // An unencoded & in the key would show up here as a third item, "b".
        QCOMPARE(requests[0].query.queryItems().size(), 2);
    }

    // A device key left in the preferences file moves to the secret store; no secret stays in the file.
    void deviceKeyMovesOutOfPreferences()
    {
        // The key sits under the same name in both stores. Loading has to copy it to the secret
        // store, remove it from the preferences and still use it in the running notifier.
        NotifierFixture f;
        f.prefs->setString("iptv_device_id", "0A:1B:2C:3D:4E:5F");
        f.prefs->setString("iptv_device_key", "secret-device-key-77");
        // Signed in, so that a session token exists as well and the check on the file below covers
        // it.
        auto &iptv = f.make(true);
        f.load();
        QCOMPARE(iptv.deviceKey(), QStringLiteral("secret-device-key-77"));
        QCOMPARE(f.secrets->value("iptv_device_key").value(), QStringLiteral("secret-device-key-77"));
        QVERIFY(!f.prefs->contains("iptv_device_key"));
        // Reads the file itself, since a key missing from the preferences object does not prove
        // that its text has left the disk.
        const QByteArray file = f.prefsFileText();
        QVERIFY(!file.contains("secret-device-key-77"));
        QVERIFY(!file.contains("tok-123"));
        // The id is expected in the file. This also shows that the text read is the real one; an
        // empty file would pass the two checks above.
        QVERIFY(file.contains("0A:1B:2C:3D:4E:5F"));
    }

    void portalListsMergedByUrl()
    {
        NotifierFixture f;
        // Lists are matched by URL and not by id. Stored list 6 and portal list 10 share b.m3u and
        // become one, while the other two portal lists are appended: 2 + 3 - 1 = 4.
        f.storeLists({NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"),
                      NotifierFixture::list(6, "Shared", "http://lists.test/b.m3u")});
        f.server.routePrefixJson("/api/apps/iptv_player/device-playlists", 200,
                        "{\"success\":true,\"playlists\":[\n"
                        "                            {\"id\":10,\"userId\":3,\"name\":\"Shared v2\",\"url\":\"http://lists.test/b.m3u\",\"createdAt\":\"2024-06-01T08:00:00Z\"},\n"
                        "                            {\"id\":\"11\",\"name\":null,\"url\":\"http://lists.test/c.m3u\",\"createdAt\":\"not a date\"},\n"
                        "                            {\"id\":1.5,\"name\":\"Odd id\",\"url\":\"http://lists.test/d.m3u\"}]}");
        auto &iptv = f.make();
        // Taken before the load as the lower bound for the values that fall back to the current
        // time.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        f.load();
        const auto lists = iptv.state().playlists;
        QCOMPARE(lists.size(), 4);
        QCOMPARE(lists[0].name, QStringLiteral("Mine"));
        QCOMPARE(lists[1].id, 10);            // replaced in place
        QCOMPARE(lists[1].name, QStringLiteral("Shared v2"));
        QCOMPARE(lists[1].userId, 0);         // lists read from the device answer are this device's
        QCOMPARE(lists[2].id, 11);            // id given as text
        // A null name is replaced by a fixed default, so the list still has something to show.
        QCOMPARE(lists[2].name, QStringLiteral("Lista Remota"));
        // The date text could not be parsed, so the current time is used. The second of slack
        // allows for a date kept in whole seconds.
        QVERIFY(lists[2].createdAt.toMSecsSinceEpoch() >= before - 1000);
        // 1.5 is a number but not a whole one, so it cannot serve as an id. The replacement is in
        // milliseconds, like the bound.
        QVERIFY(lists[3].id >= before);       // unusable id: the current time
        // Nothing was active before the load, so the first list in merged order is chosen.
        QCOMPARE(iptv.state().activePlaylist->name, QStringLiteral("Mine"));
        QVERIFY(!iptv.isLoading());
        // The merged lists are stored.
        const auto stored = QJsonDocument::fromJson(f.prefs->getString("iptv_local_playlists")->toUtf8()).array();
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored[1].toObject().value("name").toString(), QStringLiteral("Shared v2"));
    }

    // The portal's texts are cut where they are read, like every outside text.
    void portalListTextsAreCut()
    {
        // Name and URL are each limited to 4096 characters. An oversized list is shortened and
        // kept, not dropped.
        NotifierFixture f;
        const QByteArray name(1000000, 'n');
        const QByteArray url = "http://lists.test/" + QByteArray(1000000, 'u');
        f.server.routePrefixJson("/api/apps/iptv_player/device-playlists", 200,
                                 "{\"success\":true,\"playlists\":[{\"id\":10,\"name\":\"" + name + "\",\"url\":\"" + url
                                     + "\"},{\"id\":11,\"name\":\"Normal\",\"url\":\"http://lists.test/n.m3u\"}]}");
        auto &iptv = f.make();
        f.load();
        const auto lists = iptv.state().playlists;
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0].name, QString(4096, QLatin1Char('n')));
        QCOMPARE(lists[0].url, QString::fromLatin1(url.left(4096)));
        // The list after the oversized one in the same answer must come through unchanged.
        QCOMPARE(lists[1].name, QStringLiteral("Normal"));
        QCOMPARE(lists[1].url, QStringLiteral("http://lists.test/n.m3u"));
    }

    // A reload keeps the list being watched (in its reloaded form); the first list becomes
    // active only when the watched one is gone.
    void reloadKeepsTheWatchedList_data()
    {
        // In the first row the portal sends no lists and the stored copy alone keeps "Two" active.
        // In the second the portal has renamed it under the same URL. In the third it is in
        // neither place, so "Mine" takes over.
        QTest::addColumn<bool>("watchedStillStored");
        QTest::addColumn<QByteArray>("portal");
        QTest::addColumn<QString>("activeName");
        const QByteArray none = "{\"success\":true,\"playlists\":[]}";
        QTest::newRow("still listed") << true << none << "Two";
        QTest::newRow("renamed by the portal") << true
                                               << QByteArray("{\"success\":true,\"playlists\":[{\"id\":6,\"name\":\"Two v2\",\"url\":\"http://lists.test/b.m3u\"}]}")
                                               << "Two v2";
        QTest::newRow("gone") << false << none << "Mine";
    }
    void reloadKeepsTheWatchedList()
    {
        QFETCH(bool, watchedStillStored);
        QFETCH(QByteArray, portal);
        NotifierFixture f;
        const auto mine = NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u");
        const auto two = NotifierFixture::list(6, "Two", "http://lists.test/b.m3u");
        f.storeLists({mine, two});
        auto &iptv = f.make();
        f.load();
        QCOMPARE(iptv.state().activePlaylist->name, QStringLiteral("Mine"));
        // The first load made "Mine" active. Publishing a state directly makes "Two" the watched
        // list without requesting its channels.
        iptv.publishForTesting(iptv.state().copyWith({.activePlaylist = two}));
        // Writing the store again without "Two" makes it vanish between the loads. Store and route
        // both have to be changed before the second load.
        if (!watchedStillStored)
            f.storeLists({mine});
        f.server.routePrefixJson("/api/apps/iptv_player/device-playlists", 200, portal);
        f.load();
        QTEST(iptv.state().activePlaylist->name, "activeName");
        // The active list has to equal an entry of the reloaded lists. An old copy left active
        // after the rename would fail here.
        QCOMPARE(iptv.state().playlists.contains(*iptv.state().activePlaylist), true);
    }

    // Answers that bring no list change nothing, and the stored text is not rewritten.
    void portalAnswersWithoutLists_data()
    {
        // The column logged separates two kinds of answer. An empty list, a refusal or a 500
        // passes silently, while a body that cannot be read, or an element that is not an object,
        // leaves a log line.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("logged");
        QTest::newRow("empty array") << 200 << QByteArray("{\"success\":true,\"playlists\":[]}") << false;
        QTest::newRow("no success") << 200 << QByteArray("{\"success\":false,\"playlists\":[{\"url\":\"x\"}]}") << false;
        QTest::newRow("null lists") << 200 << QByteArray("{\"success\":true,\"playlists\":null}") << false;
        QTest::newRow("500") << 500 << QByteArray("oops") << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << true;
        QTest::newRow("element not an object") << 200 << QByteArray("{\"success\":true,\"playlists\":[3]}") << true;
    }
    void portalAnswersWithoutLists()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, logged);
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u")});
        // The raw text is kept for comparison, since writing the same lists again could change the
        // text without changing the lists.
        const QString storedText = f.prefs->getString("iptv_local_playlists").value();
        f.server.routePrefixJson("/api/apps/iptv_player/device-playlists", status, body);
        LogCapture log;
        auto &iptv = f.make();
        f.load();
        QCOMPARE(iptv.state().playlists.size(), 1);
        QCOMPARE(iptv.state().playlists[0].name, QStringLiteral("Mine"));
        QCOMPARE(f.prefs->getString("iptv_local_playlists").value(), storedText);
        QCOMPARE(log.contains("[IPTV Provider] Cloud sync error or offline: "), logged);
        // Whether logged or not, a failed portal load is not shown to the user as an error as long
        // as there are stored lists to use.
        QVERIFY(!iptv.state().errorMessage);
    }

    void unreachablePortalWithoutLists_givesStoredDefaults()
    {
        // With no stored lists and no portal answer, the notifier must still end up with something
        // to play: two default lists, which it stores as well.
        NotifierFixture f;
        // The server takes the request and never answers, so only the timeout can end the wait.
        f.server.routePrefix("/api/apps/iptv_player/device-playlists", [](const LoopbackRequest &) { LoopbackResponse r; r.stall = true; return r; });
        // Shortened so that the test does not sit through the normal timeout.
        f.options.devicePlaylistsTimeoutMs = 300;
        LogCapture log;
        auto &iptv = f.make();
        f.load();
        const auto lists = iptv.state().playlists;
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0].id, 1);
        QCOMPARE(lists[0].name, QStringLiteral("TDT Channels TV"));
        // The default addresses are built on the configured server address, here the fixture's
        // server.
        QCOMPARE(lists[0].url, f.url("/lists/tv.m3u"));
        QCOMPARE(lists[1].name, QStringLiteral("TDT Channels Radio"));
        QCOMPARE(lists[1].url, f.url("/lists/radio.m3u"));
        // The first default becomes active, just as the first stored list would.
        QCOMPARE(iptv.state().activePlaylist->id, 1);
        QCOMPARE(QJsonDocument::fromJson(f.prefs->getString("iptv_local_playlists")->toUtf8()).array().size(), 2);
        QVERIFY(log.contains("[IPTV Provider] Cloud sync error or offline: "));
        QVERIFY(!iptv.state().errorMessage);
    }

    void legacyListsHiddenButKeptInStore()
    {
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(3, "YouTube", "youtube://recommended"),
                      NotifierFixture::list(4, "Sports", f.url("/legacy/iptv/categories/sports.m3u")),
                      NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u")});
        const QString storedText = f.prefs->getString("iptv_local_playlists").value();
        auto &iptv = f.make();
        f.load();
        QCOMPARE(iptv.state().playlists.size(), 1);
        QCOMPARE(iptv.state().playlists[0].id, 5);
        // Filtering applies to the state alone. The stored text still holds the three lists,
        // character for character.
        QCOMPARE(f.prefs->getString("iptv_local_playlists").value(), storedText);
    }

    // One malformed element costs only itself; the raw text is kept aside before anything is
    // written back, and the favourites still load.
    void malformedStoredElementsSkippedAndBackedUp()
    {
        NotifierFixture f;
        // Three kinds of damage: the lists have a bad element between two good ones, the
        // favourites have an entry whose name is a number, and the recents are not JSON at all.
        const QString lists = QString::fromUtf8("[" + NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u").toJsonText()
                                                + ",{\"id\":\"bad\"}," + NotifierFixture::list(6, "Two", "http://lists.test/b.m3u").toJsonText() + "]");
        const QString favorites = QString::fromUtf8("[{\"name\":\"A\",\"streamUrl\":\"http://s/a\"},{\"name\":5},{\"name\":\"B\",\"streamUrl\":\"http://s/b\",\"isFavorite\":false}]");
        const QString recents = QStringLiteral("{{ not json");
        f.prefs->setString("iptv_local_playlists", lists);
        f.prefs->setString("iptv_local_favorites", favorites);
        f.prefs->setString("iptv_local_recents", recents);
        // The portal adds a new list, which forces the merged lists to be written back. The backup
        // must therefore have been made before that write, or the damaged text would be lost.
        f.server.routePrefixJson("/api/apps/iptv_player/device-playlists", 200,
                        "{\"success\":true,\"playlists\":[{\"id\":9,\"name\":\"Portal\",\"url\":\"http://lists.test/p.m3u\"}]}");
        LogCapture log;
        auto &iptv = f.make();
        f.load();
        // Two readable stored lists and one from the portal.
        QCOMPARE(iptv.state().playlists.size(), 3);
        QCOMPARE(iptv.state().playlists[1].name, QStringLiteral("Two"));
        QCOMPARE(iptv.state().favorites.size(), 2);
        // Stored with isFavorite false, yet being in the favourites is what counts, so the flag is
        // set on loading.
        QVERIFY(iptv.state().favorites[1].isFavorite);
        // Text that is not JSON has no elements to save, so the recents start empty and the text
        // survives only in its backup.
        QVERIFY(iptv.state().recents.isEmpty());
        QCOMPARE(f.prefs->getString("iptv_local_playlists_backup").value(), lists);
        QCOMPARE(f.prefs->getString("iptv_local_favorites_backup").value(), favorites);
        QCOMPARE(f.prefs->getString("iptv_local_recents_backup").value(), recents);
        // Elements are counted from zero, so the bad one between the two good lists is element 1.
        QVERIFY(log.contains("[IPTV Provider] Error loading local playlists: element 1"));
        QVERIFY(log.contains("[IPTV Provider] Error decoding recents: "));
        // Writing the lists back later leaves the backups as they were.
        QCoro::waitFor(iptv.toggleFavorite(iptv.state().favorites[0]));
        QCOMPARE(f.prefs->getString("iptv_local_favorites_backup").value(), favorites);
        QCOMPARE(f.prefs->getString("iptv_local_recents_backup").value(), recents);
        // A second load does not replace a backup with the cleaned text.
        f.load();
        QCOMPARE(f.prefs->getString("iptv_local_playlists_backup").value(), lists);
    }

    void editSignedOut_storesLocally()
    {
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"), NotifierFixture::list(6, "Two", "http://lists.test/b.m3u")});
        auto &iptv = f.make();
        f.load();
        // The first argument says which list to change, and the other two are its new name and
        // address.
        QVERIFY(QCoro::waitFor(iptv.updatePlaylist(NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"), "Renamed", "http://lists.test/new.m3u")));
        QCOMPARE(iptv.state().playlists[0].name, QStringLiteral("Renamed"));
        // Editing keeps the creation date. The helper gives the same date for this list on each
        // call, which makes the comparison possible.
        QCOMPARE(iptv.state().playlists[0].createdAt, NotifierFixture::list(5, "", "").createdAt);
        // The edited list was the active one, so the active copy must take the new address as well
        // as the entry in the lists.
        QCOMPARE(iptv.state().activePlaylist->url, QStringLiteral("http://lists.test/new.m3u"));
        QVERIFY(f.prefs->getString("iptv_local_playlists")->contains("Renamed"));
        QVERIFY(f.server.requestsTo("/api/apps/iptv_player/5").isEmpty());
        QVERIFY(!iptv.isLoading());
    }

    // Signed in, edits go to the portal: accepted, refused (with and without a reason) and answers
    // that are not JSON.
    void editSignedIn_data()
    {
        // The body decides, not the HTTP status: a 200 with success false is a refusal. A reason
        // sent by the portal is shown as it is, a missing one is replaced by a fixed text, and an
        // unreadable answer gives the network error text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("accepted") << 200
                                  << QByteArray("{\"success\":true,\"playlist\":{\"id\":5,\"userId\":3,\"name\":\"Portal name\",\"url\":\"http://lists.test/new.m3u\",\"createdAt\":\"2024-06-01T08:00:00.000Z\"}}")
                                  << true << QString();
        QTest::newRow("refused with reason") << 400 << QByteArray("{\"success\":false,\"error\":\"Nombre duplicado\"}") << false << "Nombre duplicado";
        // A reason of 100000 characters is cut to 4096 before it reaches the error message.
        QTest::newRow("refused with a reason far too long") << 400
                                                            << "{\"success\":false,\"error\":\"" + QByteArray(100000, 'x') + "\"}"
                                                            << false << QString(4096, QLatin1Char('x'));
        QTest::newRow("refused without reason") << 200 << QByteArray("{\"success\":false}") << false << "Error al actualizar la lista.";
        QTest::newRow("not JSON") << 502 << QByteArray("<html>Bad gateway</html>") << false << "Error de red al actualizar la lista.";
        // The portal says yes, but the list it returns has an unusable id. That counts as a
        // failure, and the old list stays.
        QTest::newRow("accepted but list unreadable") << 200 << QByteArray("{\"success\":true,\"playlist\":{\"id\":\"x\"}}") << false << "Error de red al actualizar la lista.";
    }
    void editSignedIn()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u")});
        f.server.routePrefixJson("/api/apps/iptv_player/5", status, body);
        auto &iptv = f.make(true);
        f.load();
        // Read after the load, so that anything the load itself writes is not mistaken for an
        // effect of the edit.
        const QString storedBefore = f.prefs->getString("iptv_local_playlists").value();
        QCOMPARE(QCoro::waitFor(iptv.updatePlaylist(NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"), "New name", "http://lists.test/new.m3u")), ok);
        const auto requests = f.server.requestsTo("/api/apps/iptv_player/5");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("PUT"));
        QCOMPARE(requests[0].headers.value("authorization"), QByteArray("Bearer tok-123"));
        const QByteArray expectedBody = "{\"name\":\"New name\",\"url\":\"http://lists.test/new.m3u\"}";
        QCOMPARE(requests[0].body, expectedBody);
        // The error column is an empty string in the accepted row, so success must also leave no
        // message behind.
        QCOMPARE(iptv.errorMessage(), error);
        QVERIFY(!iptv.isLoading());
        if (ok) {
            // The stored copy holds the portal's version too.
            const QString stored = f.prefs->getString("iptv_local_playlists").value();
            // The portal answers with "Portal name" although "New name" was sent, so this tells
            // whether the answer or the request was stored.
            QVERIFY(stored.contains("Portal name"));
            QVERIFY(!stored.contains("lists.test/a.m3u"));
            QCOMPARE(iptv.state().playlists[0].name, QStringLiteral("Portal name"));
            QCOMPARE(iptv.state().activePlaylist->name, QStringLiteral("Portal name"));
        } else {
            // After a refusal or an unreadable answer, both the stored text and the shown list are
            // as they were before the call.
            QCOMPARE(f.prefs->getString("iptv_local_playlists").value(), storedBefore);
            QCOMPARE(iptv.state().playlists[0].name, QStringLiteral("Mine"));
        }
    }

    // The same outcomes as for an edit, with their own texts. "{}" is valid JSON without success
    // and counts as a refusal, while an empty body is not JSON and counts as a network error, even
    // with status 200.
    void deleteSignedIn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("accepted") << 200 << QByteArray("{\"success\":true}") << true << QString();
        QTest::newRow("refused with reason") << 403 << QByteArray("{\"success\":false,\"error\":\"No autorizado\"}") << false << "No autorizado";
        QTest::newRow("refused without reason") << 404 << QByteArray("{}") << false << "Error al eliminar la lista.";
        QTest::newRow("not JSON") << 200 << QByteArray("") << false << "Error de red al eliminar la lista.";
    }
    void deleteSignedIn()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"), NotifierFixture::list(6, "Two", "http://lists.test/b.m3u")});
        f.server.routePrefixJson("/api/apps/iptv_player/5", status, body);
        auto &iptv = f.make(true);
        f.load();
        const QString storedBefore = f.prefs->getString("iptv_local_playlists").value();
        QCOMPARE(QCoro::waitFor(iptv.deletePlaylist(NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"))), ok);
        const auto requests = f.server.requestsTo("/api/apps/iptv_player/5");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("DELETE"));
        QCOMPARE(requests[0].headers.value("authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(iptv.errorMessage(), error);
        // The list is removed only when the portal accepts, which leaves "Two" alone; otherwise
        // both lists stay.
        QCOMPARE(iptv.state().playlists.size(), ok ? 1 : 2);
        QCOMPARE(iptv.hasActivePlaylist(), !ok); // the deleted list was the active one
        if (ok) // the stored copy loses it too
            QCOMPARE(QJsonDocument::fromJson(f.prefs->getString("iptv_local_playlists")->toUtf8()).array().size(), 1);
        else
            QCOMPARE(f.prefs->getString("iptv_local_playlists").value(), storedBefore);
    }

    void deleteActiveSignedOut_leavesNothingActive()
    {
        NotifierFixture f;
        f.storeLists({NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"), NotifierFixture::list(6, "Two", "http://lists.test/b.m3u")});
        auto &iptv = f.make();
        f.load();
        // Something has to be playing, so that the deletion can be seen to stop it.
        iptv.selectChannel(IptvChannelModel{"A", "http://s/a"});
        QVERIFY(QCoro::waitFor(iptv.deletePlaylist(NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"))));
        // "Two" is still there but is not made active in its place. A reload behaves differently:
        // there the first list takes over when the watched one is gone.
        QVERIFY(!iptv.state().activePlaylist);
        QVERIFY(!iptv.state().activeChannel);
        QVERIFY(iptv.state().channels.isEmpty());
        QCOMPARE(iptv.state().playlists.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(f.prefs->getString("iptv_local_playlists")->toUtf8()).array().size(), 1);
    }

    // A local list takes its own file with it; a name reaching outside the folder deletes nothing.
    void deleteLocalFile_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("insideRemoved");
        QTest::newRow("own file") << "local://mine.m3u" << true;
        QTest::newRow("parent folder") << "local://../victim.m3u" << false;
        QTest::newRow("absolute path") << "local:///tmp/victim.m3u" << false;
        QTest::newRow("dot dot") << "local://.." << false;
    }
    void deleteLocalFile()
    {
        QFETCH(QString, url);
        QFETCH(bool, insideRemoved);
        NotifierFixture f;
        const QString inside = f.playlistsDir() + "/mine.m3u";
        const QString outside = f.dir.filePath("victim.m3u");
        // Both files exist before the deletion, so a file missing afterwards was removed by it.
        // Each QFile closes at the end of its turn, which puts the content on disk.
        for (const QString &p : {inside, outside}) {
            QFile file(p);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(m3u({"A"}));
        }
        f.storeLists({NotifierFixture::list(5, "Local", url)});
        LogCapture log;
        auto &iptv = f.make();
        f.load();
        // True in every row: a file name that is turned down does not stop the list itself from
        // being deleted.
        QVERIFY(QCoro::waitFor(iptv.deletePlaylist(NotifierFixture::list(5, "Local", url))));
        QVERIFY(QFile::exists(outside));
        QCOMPARE(!QFile::exists(inside), insideRemoved);
        QCOMPARE(log.contains("[IPTV Provider] Deleted local playlist file: "), insideRemoved);
        if (!insideRemoved)
            QVERIFY(log.contains("[IPTV Provider] Error deleting local file for playlist: "));
    }

    // Signed in, an accepted edit or deletion reaches the stored copy too: the next load, with
    // the portal's lists as they now are, shows the list once and edited, or not at all.
    void signedInChangesReachTheStoredCopy_data()
    {
        // Lists are merged by URL, so a stored copy left behind would come back. If the store kept
        // b.m3u after the edit to c.m3u, the next load would show "Mine", "Two" and "Two v2",
        // three lists instead of two.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QByteArray>("portalAfter");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::newRow("edited address") << true
                                        << QByteArray("[{\"id\":6,\"name\":\"Two v2\",\"url\":\"http://lists.test/c.m3u\"}]")
                                        << QStringList({"Mine", "Two v2"});
        QTest::newRow("deleted") << false << QByteArray("[]") << QStringList({"Mine"});
    }
    void signedInChangesReachTheStoredCopy()
    {
        QFETCH(bool, edit);
        QFETCH(QByteArray, portalAfter);
        NotifierFixture f;
        const auto two = NotifierFixture::list(6, "Two", "http://lists.test/b.m3u");
        f.storeLists({NotifierFixture::list(5, "Mine", "http://lists.test/a.m3u"), two});
        // The portal knows "Two" under the same URL as the store, so the first load merges them
        // into one list.
        f.server.routePrefixJson("/api/apps/iptv_player/device-playlists", 200,
                                 "{\"success\":true,\"playlists\":[{\"id\":6,\"name\":\"Two\",\"url\":\"http://lists.test/b.m3u\"}]}");
        // This one route answers both the edit and the deletion, because both go to the address
        // with the list's id.
        f.server.route("/api/apps/iptv_player/6", [edit](const LoopbackRequest &) {
            return LoopbackResponse::json(200, edit ? "{\"success\":true,\"playlist\":{\"id\":6,\"userId\":0,\"name\":\"Two v2\","
                                                      "\"url\":\"http://lists.test/c.m3u\",\"createdAt\":\"2024-06-01T08:00:00.000Z\"}}"
                                                    : "{\"success\":true}");
        });
        auto &iptv = f.make(true);
        f.load();
        if (edit)
            QVERIFY(QCoro::waitFor(iptv.updatePlaylist(two, "Two v2", "http://lists.test/c.m3u")));
        else
            QVERIFY(QCoro::waitFor(iptv.deletePlaylist(two)));
        // From here the portal reports its lists as they are after the change. The reload below
        // joins them with the stored copy, which is where a leftover would appear.
        f.server.routePrefixJson("/api/apps/iptv_player/device-playlists", 200, "{\"success\":true,\"playlists\":" + portalAfter + "}");
        f.load();
        QStringList names;
        for (const auto &p : iptv.state().playlists)
            names << p.name;
        QTEST(names, "namesAfter");
    }

    // A local list's file goes only once the deletion is done: a refused or failed deletion
    // leaves the list with its file.
    void localFileGoesOnlyWithItsList_data()
    {
        // Signed out there is no portal to ask, so the status and body of the first row play no
        // part and the deletion succeeds locally.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("signed out") << false << 200 << QByteArray() << true;
        QTest::newRow("portal accepts") << true << 200 << QByteArray("{\"success\":true}") << true;
        QTest::newRow("portal refuses") << true << 403 << QByteArray("{\"success\":false,\"error\":\"No autorizado\"}") << false;
        QTest::newRow("portal answer unreadable") << true << 200 << QByteArray("<html>") << false;
    }
    void localFileGoesOnlyWithItsList()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        NotifierFixture f;
        const QString file = f.playlistsDir() + "/mine.m3u";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(m3u({"A"}));
        // Closed by hand because the object lives until the end of the test, and an open file
        // cannot be deleted on some platforms.
        out.close();
        const auto local = NotifierFixture::list(5, "Local", "local://mine.m3u");
        f.storeLists({local});
        // The status and body of the row are captured by copy, so the handler does not depend on
        // the test's local variables.
        f.server.route("/api/apps/iptv_player/5", [=](const LoopbackRequest &) { return LoopbackResponse::json(status, body); });
        auto &iptv = f.make(signedIn);
        f.load();
        QCOMPARE(QCoro::waitFor(iptv.deletePlaylist(local)), ok);
        // The file and the list share one fate: both are gone after an accepted deletion, and both
        // remain after a refused or unreadable answer.
        QCOMPARE(QFile::exists(file), !ok);
        QCOMPARE(iptv.state().playlists.size(), ok ? 0 : 1);
    }
};

// isolateUserDirs() comes first, ahead of the application object and the first fixture. The
// application object is needed for the event loop that the waits run on.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvNotifierLists t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_iptv_notifier_lists.moc"
