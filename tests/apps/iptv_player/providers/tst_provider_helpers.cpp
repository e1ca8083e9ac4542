// The IPTV provider's small helpers: cache-busting URLs, local list names,
// device ids and the stored-list backups.
#include "apps/iptv_player/providers/device_identity.h"
#include "apps/iptv_player/providers/local_playlist_folder.h"
#include "apps/iptv_player/providers/playlist_url.h"
#include "apps/iptv_player/providers/stored_lists.h"
#include "core/preferences.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks the provider's helpers directly, without a notifier or a network: addresses and local
// names go through tables of input and expected result, while device ids, backups and stored-list
// decoding are checked with fixed calls. The tests share no state; those that need files or
// preferences make their own temporary folder.
class TestProviderHelpers : public QObject
{
    Q_OBJECT
private slots:
    void cacheBuster_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no query") << "http://h/list.m3u" << "http://h/list.m3u?t=123";
        QTest::newRow("other parameters kept") << "http://h/get.php?username=u&password=p&type=m3u_plus"
                                               << "http://h/get.php?username=u&password=p&type=m3u_plus&t=123";
        // The new value takes the place of the old t, while an address without one gets it at the
        // end of the query.
        QTest::newRow("t replaced in place") << "http://h/l?t=9&x=1" << "http://h/l?t=123&x=1";
        // The repeated key stays where it first stood but takes its last value: a=1, b=2, a=3
        // becomes a=3, b=2.
        QTest::newRow("repeated key keeps last") << "http://h/l?a=1&b=2&a=3" << "http://h/l?a=3&b=2&t=123";
        // The escaped ampersand must stay escaped; decoded, it would split q into two parameters.
        QTest::newRow("encoding kept") << "https://h/l?q=a%20b%26c" << "https://h/l?q=a%20b%26c&t=123";
        QTest::newRow("fragment kept") << "http://h/l?x=1#frag" << "http://h/l?x=1&t=123#frag";
    }
    void cacheBuster()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(PlaylistUrl::withCacheBuster(QUrl(url), 123).toString(QUrl::FullyEncoded), expected);
    }

    void localNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "local://list.m3u" << true;
        // Two dots are refused only as a path step, so searching the name for them would be too
        // strict.
        QTest::newRow("dots inside a name") << "local://my..list.m3u" << true;
        QTest::newRow("parent") << "local://../x.m3u" << false;
        QTest::newRow("only dots") << "local://.." << false;
        QTest::newRow("single dot") << "local://." << false;
        QTest::newRow("sub folder") << "local://a/b.m3u" << false;
        // Refused on systems where a backslash is an ordinary character in file names, too.
        QTest::newRow("backslash") << "local://..\\x.m3u" << false;
        QTest::newRow("absolute") << "local:///etc/passwd" << false;
        QTest::newRow("empty") << "local://" << false;
        QTest::newRow("link out") << "local://link.m3u" << false;
    }
    void localNames()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString folder = dir.filePath("iptv_playlists");
        QDir().mkpath(folder);
        // Sits beside the list folder, so the parent and link rows point at a file that exists and
        // cannot be refused merely for being absent. The accepted names are never created, which
        // shows that resolve() does not require the file to exist.
        QFile outside(dir.filePath("x.m3u"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        QFile::link(dir.filePath("x.m3u"), folder + "/link.m3u");
        QString reason;
        const auto path = LocalPlaylistFolder::resolve(folder, url, &reason);
        QCOMPARE(bool(path), accepted);
        // An accepted path must lie directly in the folder; a refusal must come with a reason.
        if (accepted)
            QCOMPARE(QFileInfo(*path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        else
            QVERIFY(!reason.isEmpty());
    }

    void deviceIds()
    {
        // The ids are random, so the format is checked on fifty of them: six pairs of upper-case
        // hex digits joined by colons.
        for (int i = 0; i < 50; ++i) {
            const QString id = DeviceIdentity::makeRandomId();
            QVERIFY2(QRegularExpression("^([0-9A-F]{2}:){5}[0-9A-F]{2}$").match(id).hasMatch(), qPrintable(id));
        }
        // Checking is looser than making: lower case and a mix of dashes and colons pass, but a
        // seventh pair or a leading space does not.
        QVERIFY(DeviceIdentity::isValidId("aa-BB:cc-DD:ee-FF"));
        QVERIFY(!DeviceIdentity::isValidId("aa:bb:cc:dd:ee:ff:00"));
        QVERIFY(!DeviceIdentity::isValidId(" aa:bb:cc:dd:ee:ff"));
    }

    // A second, different damage is kept beside the first backup, never over it.
    void backupsNeverOverwritten()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath("p.json"));
        QCOMPARE(StoredLists::keepBackup(prefs, "k", QJsonValue("one")), QStringLiteral("k_backup"));
        // The same value again returns the existing key instead of adding another copy.
        QCOMPARE(StoredLists::keepBackup(prefs, "k", QJsonValue("one")), QStringLiteral("k_backup"));
        const QString second = StoredLists::keepBackup(prefs, "k", QJsonValue("two"));
        QVERIFY(second.startsWith("k_backup_"));
        QCOMPARE(prefs.getString("k_backup").value(), QStringLiteral("one"));
        QCOMPARE(prefs.getString(second).value(), QStringLiteral("two"));
    }

    void storedListDecoding()
    {
        // Three entries, one usable: a has no isFavorite and comes out as a favourite with true
        // passed as the second argument, the bare string is no object, and b has text where a
        // boolean belongs. Bad entries are reported one by one and do not discard the good one.
        const auto decoded = StoredLists::decodeChannels(QJsonValue("[{\"name\":\"a\",\"streamUrl\":\"u\"},\"x\",{\"name\":\"b\",\"streamUrl\":\"v\",\"isFavorite\":\"no\"}]"), true);
        QCOMPARE(decoded.items.size(), 1);
        QVERIFY(decoded.items[0].isFavorite);
        QCOMPARE(decoded.errors.size(), 2);
        // A null value means nothing was stored, which is not damage; a number in place of a list
        // is.
        QVERIFY(!StoredLists::decodePlaylists(QJsonValue()).damaged());
        QVERIFY(StoredLists::decodePlaylists(QJsonValue(42)).damaged());
        QCOMPARE(StoredLists::encodeChannels({}), QStringLiteral("[]"));
    }
};

int main(int argc, char **argv)
{
    // Comes first for the same reason as any folder setup: the tests and Qt must find the switched
    // user folders from the start.
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestProviderHelpers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_provider_helpers.moc"
