// The local media history: how the stored text is read (defaults, a bad entry costs only
// itself), written (member order), kept (15 newest, one entry per path) and what happens to
// a stored value that cannot be read (kept aside, replaced by a valid list at the next record).
#include "apps/iptv_player/screens/local/iptv_local_media_screen_state.h"
#include "apps/iptv_player/screens/local/recent_local_file.h"
#include "core/preference_keys.h"
#include "core/preferences.h"
#include "local_media_fixture.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QtTest>

namespace {

// JSON text written with single quotes, for reading ease.
QString q(const char *text)
{
    // Every single quote is replaced, so the text cannot hold an apostrophe. A backslash before
    // one survives, which gives JSON's escaped quote.
    return QString::fromUtf8(text).replace('\'', '"');
}

QStringList flat(const QList<RecentLocalFile> &entries)
{
    // One line per entry, as path|name|type|timestamp, so a failed comparison prints readable
    // text. A null member and an empty one look the same here.
    QStringList out;
    for (const RecentLocalFile &e : entries)
        out << QStringList{e.path, e.name, e.type, e.timestamp}.join('|');
    return out;
}

RecentLocalFile entry(const QString &path, const QString &timestamp = QStringLiteral("2024-05-01T10:00:00.000"))
{
    // The members are filled by position: path, name, type, timestamp. The file need not exist, as
    // fileName() works on the path's text alone.
    return {path, QFileInfo(path).fileName(), QStringLiteral("video"), timestamp};
}

const QString kKey = PreferenceKeys::recentLocalFiles;
const QString kBackupKey = PreferenceKeys::recentLocalFiles.key() + QStringLiteral("_backup");

int loadErrorLines(const LogCapture &log)
{
    int n = 0;
    for (const QString &l : log.lines())
        n += l.startsWith(QLatin1String("Error loading recent files: "));
    return n;
}

} // namespace

// The first three tests call the RecentLocalFiles functions directly, with no store behind them.
// The other two go through the screen state and Preferences, each with its own LocalMediaFixture
// so that one test's history does not reach the next.
class TestLocalMediaHistory : public QObject
{
    Q_OBJECT

private slots:
    void decodeReadsWithDefaultsAndSkipsOnlyBadEntries_data()
    {
        QTest::addColumn<QString>("stored"); // "<absent>": no value
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("errors");
        const QString good = q("{'path':'/m/a.mp4','name':'a.mp4','type':'video','timestamp':'2024-05-01T10:00:00.000'}");
        const QString goodFlat = "/m/a.mp4|a.mp4|video|2024-05-01T10:00:00.000";
        QTest::newRow("absent") << "<absent>" << QStringList() << 0;
        QTest::newRow("empty list") << "[]" << QStringList() << 0;
        QTest::newRow("one entry") << "[" + good + "]" << QStringList{goodFlat} << 0;
        // An object without members still counts as an entry: path and name become the text
        // "null", the type becomes "video" and the timestamp stays empty. None of this is an
        // error.
        QTest::newRow("members missing") << "[{}]" << QStringList{"null|null|video|"} << 0;
        QTest::newRow("members null") << q("[{'path':null,'name':null,'type':null,'timestamp':null}]")
                                      << QStringList{"null|null|video|"} << 0;
        // Numbers and booleans are turned into text (5 gives "5", true gives "true"), and a member
        // the entry does not know is ignored.
        QTest::newRow("members of other types") << q("[{'path':5,'name':true,'type':'audio','timestamp':1.5,'extra':1}]")
                                                << QStringList{"5|true|audio|1.5"} << 0;
        QTest::newRow("not JSON") << "[{\"path\":" << QStringList() << 1;
        QTest::newRow("not an array") << good << QStringList() << 1;
        // The four errors are 7, 'text', null and []: one for each element that is not an object.
        // The entries on either side survive in their order, and the last one's missing timestamp
        // is no error.
        QTest::newRow("bad entries among good ones")
            << "[" + good + q(",7,'text',null,[],{'path':'/m/b.mp3','name':'b.mp3','type':'audio'}]")
            << QStringList{goodFlat, "/m/b.mp3|b.mp3|audio|"} << 4;
    }
    void decodeReadsWithDefaultsAndSkipsOnlyBadEntries()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, entries);
        QFETCH(int, errors);
        // A default QJsonValue is null and stands for a key never written, which must decode to an
        // empty history without an error.
        const auto decoded = RecentLocalFiles::decode(stored == "<absent>" ? QJsonValue() : QJsonValue(stored));
        QCOMPARE(flat(decoded.entries), entries);
        QCOMPARE(decoded.errors.size(), errors);
    }

    void encodeWritesMembersInOrderAndReadsBack()
    {
        // Quotes, '#', a literal "%20" and an accented letter must all come back unchanged: paths
        // are stored as plain text, not as URLs.
        const QList<RecentLocalFile> entries{
            {"/m/x \"q\" #1 %20.mp4", "x \"q\" #1 %20.mp4", "video", "2024-05-01T10:00:00.000"},
            {"/fotos/Año", "Carpeta: Año", "slideshow", "2024-05-01T09:00:00.000"},
        };
        const QString text = RecentLocalFiles::encode(entries);
        // In the expected text, \\' becomes \" through q(), the escaped quote inside a JSON
        // string. The closing comma shows that the second entry follows in the same array.
        QVERIFY(text.startsWith(q("[{'path':'/m/x \\'q\\' #1 %20.mp4','name':'x \\'q\\' #1 %20.mp4','type':'video','timestamp':'2024-05-01T10:00:00.000'},")));
        const auto decoded = RecentLocalFiles::decode(text);
        QVERIFY(!decoded.damaged());
        QCOMPARE(decoded.entries, entries);
        QCOMPARE(RecentLocalFiles::encode({}), QString("[]"));
    }

    void openingKeepsOneEntryPerPathAndTheFifteenNewest()
    {
        QList<RecentLocalFile> h;
        // After T2 the list is b, a. Opening a again at T3 removes its T1 entry and puts the new
        // one in front, leaving a (T3), b (T2).
        h = RecentLocalFiles::withOpened(h, entry("/m/a.mp4", "T1"));
        h = RecentLocalFiles::withOpened(h, entry("/m/b.mp4", "T2"));
        h = RecentLocalFiles::withOpened(h, entry("/m/a.mp4", "T3"));
        QCOMPARE(flat(h), (QStringList{"/m/a.mp4|a.mp4|video|T3", "/m/b.mp4|b.mp4|video|T2"}));

        h.clear();
        // Sixteen different paths go in, one more than the list keeps, so the oldest, /m/1.mp4,
        // drops off the end.
        for (int i = 1; i <= 16; ++i)
            h = RecentLocalFiles::withOpened(h, entry(QStringLiteral("/m/%1.mp4").arg(i)));
        QCOMPARE(h.size(), 15);
        QCOMPARE(h.first().path, QString("/m/16.mp4"));
        QCOMPARE(h.last().path, QString("/m/2.mp4"));
    }

    // The screen records through the store: newest first, with the clock's time, written in full.
    void screenWritesTheWholeListOnEveryRecord()
    {
        // The fixture comes before the state because its constructor points Preferences at the
        // temporary file, and the state reads the history as it is constructed.
        LocalMediaFixture f;
        IptvLocalMediaScreenState state;
        QCOMPARE(state.isLoading(), false);
        QDateTime now(QDate(2024, 5, 1), QTime(10, 0));
        // The clock captures `now` by reference, so moving `now` forward between records changes
        // the time the next one gets.
        state.setClockForTesting([&now] { return now; });
        state._saveRecentFile("/m/a.mp4", "a.mp4", "video");
        now = now.addSecs(60);
        state._saveRecentFile("/m/b.flac", "b.flac", "audio");
        now = now.addSecs(60);
        state._saveRecentFile("/m/a.mp4", "a.mp4", "video");
        QCOMPARE(state.recentFiles()->count(), 2);
        // a.mp4 was recorded at 10:00 and again at 10:02, so it appears once, with the later time,
        // ahead of b.flac from 10:01.
        QCOMPARE(*Preferences::instance().getString(kKey),
                 q("[{'path':'/m/a.mp4','name':'a.mp4','type':'video','timestamp':'2024-05-01T10:02:00.000'},")
                     + q("{'path':'/m/b.flac','name':'b.flac','type':'audio','timestamp':'2024-05-01T10:01:00.000'}]"));
        // The list has to be on disk before reload(), or the second screen state would not be
        // reading what this one wrote.
        QVERIFY(Preferences::instance().flush());

        // The next opening of the screen reads what was written.
        Preferences::instance().reload();
        IptvLocalMediaScreenState again;
        QCOMPARE(again._recentFiles, state._recentFiles);

        again._clearRecentFiles();
        QCOMPARE(again.recentFiles()->count(), 0);
        // Clearing removes the key itself instead of storing an empty list.
        QVERIFY(!Preferences::instance().contains(kKey));
    }

    // A stored value that cannot be read (wholly or in part): the screen shows what it could
    // read, says so once per fault, and keeps the raw value aside before the next record
    // writes a valid list over it.
    void unreadableHistoryIsKeptAsideAndReplaced_data()
    {
        QTest::addColumn<QVariant>("stored"); // a text, or a string list (a value of the wrong type)
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("errorLines");
        QTest::newRow("not JSON") << QVariant("[{\"path\":\"/m/a.mp4\"") << 0 << 1;
        QTest::newRow("not an array") << QVariant("{\"path\":\"/m/a.mp4\"}") << 0 << 1;
        // The first object has no timestamp yet is a good entry; the 42 alone causes the error
        // line.
        QTest::newRow("one bad entry") << QVariant(q("[{'path':'/m/a.mp4','name':'a.mp4','type':'video'},42]")) << 1 << 1;
        // The value is a JSON array holding the text "[]", not a text holding a list, so it is
        // refused although its content looks like an empty history.
        QTest::newRow("not a text") << QVariant(QStringList{"[]"}) << 0 << 1;
    }
    void unreadableHistoryIsKeptAsideAndReplaced()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        QFETCH(int, errorLines);
        LocalMediaFixture f;
        Preferences &prefs = Preferences::instance();
        if (stored.typeId() == QMetaType::QStringList)
            prefs.setStringList(kKey, stored.toStringList());
        else
            prefs.setString(kKey, stored.toString());
        // Taken before the screen state exists, so the backup is compared with what was stored and
        // not with something the screen has rewritten.
        const QJsonValue raw = prefs.rawValue(kKey);

        // Capture must start before the state is constructed, since that is when the loading
        // errors are logged.
        LogCapture log;
        IptvLocalMediaScreenState state;
        QCOMPARE(state.isLoading(), false);
        QCOMPARE(state.recentFiles()->count(), shown);
        QCOMPARE(loadErrorLines(log), errorLines);
        const QString kept = *prefs.getString(kBackupKey);
        // A text is kept as it was. Another kind of value is kept as JSON text inside an extra
        // array, so the list ["[]"] becomes [["[]"]].
        QCOMPARE(kept, raw.isString() ? raw.toString() : q("[['[]']]"));

        state._saveRecentFile("/m/new.mp4", "new.mp4", "video");
        const auto written = RecentLocalFiles::decode(prefs.rawValue(kKey));
        QVERIFY(!written.damaged());
        // The entries that could be read are carried over, with the new one in front: for "one bad
        // entry" that makes 1 + 1 = 2.
        QCOMPARE(written.entries.size(), shown + 1);
        QCOMPARE(written.entries.first().path, QString("/m/new.mp4"));
        // Recording replaces the history but must leave the copy set aside at loading untouched.
        QCOMPARE(*prefs.getString(kBackupKey), kept);

        // Read again, the list is clean: nothing more is logged or kept.
        log.clear();
        IptvLocalMediaScreenState again;
        QCOMPARE(loadErrorLines(log), 0);
        QCOMPARE(again.recentFiles()->count(), shown + 1);
    }
};

int main(int argc, char **argv)
{
    // Runs before the application object and the tests, so nothing they do starts out with the
    // user's real folders.
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestLocalMediaHistory t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_local_media_history.moc"
