/*
 * Checks the plain records of the IPTV player: channels and playlists written to JSON and read
 * back, the copyWith methods, and the season grouping of a series. The readers are tried with
 * table-driven rows that mix complete input with missing, null and wrongly typed fields. Writers
 * are compared byte for byte as well as by round trip, so a change of key order or of null
 * handling shows up even when the reader would still accept the text. Each test builds its own
 * values and shares no state.
 */
#include "apps/iptv_player/models/grouped_series.h"
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "apps/iptv_player/models/iptv_state.h"

#include <QJsonDocument>
#include <QtTest>

class TestIptvRecords : public QObject
{
    Q_OBJECT
private slots:
    void channelRoundTrip()
    {
        // Each field has a value and the flag is true, unlike the default, so a field lost on the
        // way shows up in the comparison.
        IptvChannelModel c{"La 1", "http://h/live/1.m3u8", "http://logo", "Generalistas", "Live TV", true, "La1.TV", "La 1"};
        const auto back = IptvChannelModel::fromJson(c.toJson());
        QVERIFY(back);
        QCOMPARE(*back, c);
        const auto fromText = IptvChannelModel::fromJson(QJsonDocument::fromJson(c.toJsonText()).object());
        QCOMPARE(*fromText, c);
        // Pins the key order too. QJsonObject sorts its keys, so text produced through it would
        // start with "category" instead of "name".
        QCOMPARE(c.toJsonText(),
                 QByteArray("{\"name\":\"La 1\",\"streamUrl\":\"http://h/live/1.m3u8\",\"logoUrl\":\"http://logo\",\"category\":\"Generalistas\",\"type\":\"Live TV\",\"isFavorite\":true,\"tvgId\":\"La1.TV\",\"tvgName\":\"La 1\"}"));
        IptvChannelModel bare{"x", "u"};
        // Unset optional fields are written as null rather than left out, and the type defaults to
        // "Live TV".
        QCOMPARE(bare.toJsonText(),
                 QByteArray("{\"name\":\"x\",\"streamUrl\":\"u\",\"logoUrl\":null,\"category\":null,\"type\":\"Live TV\",\"isFavorite\":false,\"tvgId\":null,\"tvgName\":null}"));
    }

    // In rows with ok false, the type and fav columns are fillers that the test does not compare.
    void channelFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("favArg");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("fav");
        QTest::newRow("no type") << QByteArray("{\"name\":\"a\",\"streamUrl\":\"u\"}") << false << true << "Live TV" << false;
        QTest::newRow("null type") << QByteArray("{\"name\":\"a\",\"streamUrl\":\"u\",\"type\":null}") << false << true << "Live TV" << false;
        // The caller's true overrides an explicit false in the JSON; the next row shows that a
        // false argument still lets the JSON's true through.
        QTest::newRow("fav arg wins") << QByteArray("{\"name\":\"a\",\"streamUrl\":\"u\",\"isFavorite\":false}") << true << true << "Live TV" << true;
        QTest::newRow("fav from json") << QByteArray("{\"name\":\"a\",\"streamUrl\":\"u\",\"isFavorite\":true,\"type\":\"Movies\"}") << false << true << "Movies" << true;
        QTest::newRow("fav null") << QByteArray("{\"name\":\"a\",\"streamUrl\":\"u\",\"isFavorite\":null}") << false << true << "Live TV" << false;
        // Null counts as not favorite, but a value of another type rejects the whole channel
        // instead of being converted.
        QTest::newRow("fav not bool") << QByteArray("{\"name\":\"a\",\"streamUrl\":\"u\",\"isFavorite\":\"yes\"}") << false << false << "" << false;
        QTest::newRow("name missing") << QByteArray("{\"streamUrl\":\"u\"}") << false << false << "" << false;
        QTest::newRow("url number") << QByteArray("{\"name\":\"a\",\"streamUrl\":5}") << false << false << "" << false;
    }
    void channelFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, favArg);
        QFETCH(bool, ok);
        QFETCH(QString, type);
        QFETCH(bool, fav);
        QString error;
        const auto c = IptvChannelModel::fromJson(QJsonDocument::fromJson(json).object(), favArg, &error);
        QCOMPARE(bool(c), ok);
        if (ok) {
            QCOMPARE(c->type, type);
            QCOMPARE(c->isFavorite, fav);
        } else {
            // A rejected channel must also say why through the error argument.
            QVERIFY(!error.isEmpty());
        }
    }

    void channelCopyWithOnlyFlag()
    {
        IptvChannelModel c{"a", "u", "l", "c", "Radios", false, "i", "n"};
        IptvChannelModel f = c.copyWith(true);
        QVERIFY(f.isFavorite);
        // With the flag put back, equality with the original shows that copyWith(true) left the
        // other fields alone.
        f.isFavorite = false;
        QCOMPARE(f, c);
    }

    void playlistRoundTrip()
    {
        // Built without a time zone, so it is local time; the 250 ms check that the fraction
        // survives the text form.
        IptvPlaylistModel local{7, 0, "Mi lista", "local://lista.m3u", QDateTime(QDate(2024, 5, 1), QTime(10, 30, 15, 250))};
        auto back = IptvPlaylistModel::fromJson(local.toJson());
        QVERIFY(back);
        QCOMPARE(back->createdAt, local.createdAt);
        // QDateTime equality compares instants, whatever the time spec, so the spec needs a check
        // of its own.
        QCOMPARE(back->createdAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(*back, local);
        IptvPlaylistModel utc{1, 3, "Portal", "http://h/a.m3u", QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC)};
        back = IptvPlaylistModel::fromJson(QJsonDocument::fromJson(utc.toJsonText()).object());
        QVERIFY(back);
        QCOMPARE(back->createdAt.toMSecsSinceEpoch(), utc.createdAt.toMSecsSinceEpoch());
        // UTC times carry three fraction digits and a final Z, even when the milliseconds are
        // zero.
        QVERIFY(utc.toJsonText().startsWith("{\"id\":1,\"userId\":3,\"name\":\"Portal\",\"url\":\"http://h/a.m3u\",\"createdAt\":\"2024-05-01T08:00:00.000Z\"}"));
    }

    void playlistStrictReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::newRow("complete") << QByteArray("{\"id\":1,\"userId\":0,\"name\":\"a\",\"url\":\"u\",\"createdAt\":\"2024-01-01T00:00:00.000\"}") << true;
        // Six fraction digits are accepted, more than the three the writer produces.
        QTest::newRow("micro fraction") << QByteArray("{\"id\":1,\"userId\":0,\"name\":\"a\",\"url\":\"u\",\"createdAt\":\"2024-01-01T00:00:00.123456Z\"}") << true;
        // Numbers must be JSON numbers: neither the text "1" here nor the fraction 1.5 in the next
        // row passes as an id.
        QTest::newRow("id text") << QByteArray("{\"id\":\"1\",\"userId\":0,\"name\":\"a\",\"url\":\"u\",\"createdAt\":\"2024-01-01T00:00:00\"}") << false;
        QTest::newRow("id fraction") << QByteArray("{\"id\":1.5,\"userId\":0,\"name\":\"a\",\"url\":\"u\",\"createdAt\":\"2024-01-01T00:00:00\"}") << false;
        QTest::newRow("no userId") << QByteArray("{\"id\":1,\"name\":\"a\",\"url\":\"u\",\"createdAt\":\"2024-01-01T00:00:00\"}") << false;
        QTest::newRow("bad date") << QByteArray("{\"id\":1,\"userId\":0,\"name\":\"a\",\"url\":\"u\",\"createdAt\":\"yesterday\"}") << false;
    }
    void playlistStrictReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QCOMPARE(bool(IptvPlaylistModel::fromJson(QJsonDocument::fromJson(json).object())), ok);
    }

    void stateCopyWith()
    {
        IptvState s;
        s.activeChannel = IptvChannelModel{"a", "u"};
        s.activePlaylist = IptvPlaylistModel{1, 0, "p", "u", QDateTime::currentDateTime()};
        s.errorMessage = QStringLiteral("Error");
        s.deviceKey = QStringLiteral("k");
        s.epgVersion = 3;

        IptvState same = s.copyWith();
        // An error message does not carry over: a copy made without naming one has none, while the
        // fields checked below are kept.
        QVERIFY(!same.errorMessage);
        QCOMPARE(same.activeChannel, s.activeChannel);
        QCOMPARE(same.activePlaylist, s.activePlaylist);
        QCOMPARE(same.deviceKey, s.deviceKey);
        QCOMPARE(same.epgVersion, 3);

        // Passing none keeps the active channel.
        IptvState kept = s.copyWith({.activeChannel = std::nullopt, .isLoading = true});
        // An explicit nullopt acts like an omitted field, so copyWith cannot be used to clear the
        // active channel.
        QCOMPARE(kept.activeChannel, s.activeChannel);
        QVERIFY(kept.isLoading);

        IptvState err = s.copyWith({.errorMessage = QStringLiteral("otro")});
        QCOMPARE(*err.errorMessage, QStringLiteral("otro"));
        QCOMPARE(s.errorMessage, QStringLiteral("Error")); // the old value is untouched
    }

    void seriesSeasons()
    {
        GroupedSeries g;
        g.name = "S";
        // Title, address, season and episode number. Season 2 comes first and its episode 3 before
        // its episode 1, so the input order cannot pass for a sorted one.
        g.episodes = {{"e3", "u3", 2, 3, {}}, {"e1", "u1", 1, 1, {}}, {"e1b", "u1b", 2, 1, {}}, {"dup", "u4", 2, 1, {}}};
        // Four episodes give two seasons, each listed once and in ascending order.
        QCOMPARE(g.seasons(), (QList<int>{1, 2}));
        const auto s2 = g.getEpisodesForSeason(2);
        QCOMPARE(s2.size(), 3);
        // "e1b" and "dup" are both episode 1 and keep their given order; "e3" moves from first to
        // last. Duplicates are not dropped.
        QCOMPARE(s2[0].title, QStringLiteral("e1b"));
        QCOMPARE(s2[1].title, QStringLiteral("dup"));
        QCOMPARE(s2[2].title, QStringLiteral("e3"));
        // A season without episodes gives an empty list, not an error.
        QVERIFY(g.getEpisodesForSeason(9).isEmpty());
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include has to follow because
// the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestIptvRecords)
#include "tst_iptv_records.moc"
