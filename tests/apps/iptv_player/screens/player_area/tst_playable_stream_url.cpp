// The live address rule of the main player.
#include "apps/iptv_player/screens/playable_stream_url.h"
#include "test_helpers.h"

#include <QtTest/QtTest>

// Checks PlayableStreamUrl::forPlayer against a table of addresses. Qt Test calls rule_data() to
// build the table, then runs rule() once per row, so a new case needs only a new row. Together the
// rows describe one rule: an http or https address that counts as live, by its type or by its
// path, is handed over in its .m3u8 form, while the exceptions listed come back unchanged.
class TestPlayableStreamUrl : public QObject
{
    Q_OBJECT
private slots:
    // Each row streams its values in the order of the addColumn calls, and rule() fetches them by
    // those same column names, so a renamed or moved column must change in both places.
    void rule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        const QString live = "Live TV";
        QTest::newRow("empty") << "" << live << "";
        QTest::newRow("missing type") << "" << QString() << "";
        // The type is "Radios" in these three rows, so only /live/ in the path can cause the
        // rewrite: .ts is replaced, .m3u8 is kept, and a bare 123 gains the suffix.
        QTest::newRow("live path .ts") << "http://h/live/u/p/123.ts" << "Radios" << "http://h/live/u/p/123.m3u8";
        QTest::newRow("live path .m3u8") << "http://h/live/u/p/123.m3u8" << "Radios" << "http://h/live/u/p/123.m3u8";
        QTest::newRow("live path bare") << "http://h/live/u/p/123" << "Radios" << "http://h/live/u/p/123.m3u8";
        // The reverse case: the path has no /live/, so the type alone makes the address live.
        QTest::newRow("type live .ts") << "https://h/ch/1.ts" << live << "https://h/ch/1.m3u8";
        QTest::newRow("type live bare") << "https://h/ch/1" << live << "https://h/ch/1.m3u8";
        // The live type does not win over a film container or a /movie/ or /series/ path. The
        // series row even keeps its .ts ending.
        QTest::newRow("live mp4") << "http://h/live/a.mp4" << live << "http://h/live/a.mp4";
        QTest::newRow("live mkv") << "http://h/a.mkv" << live << "http://h/a.mkv";
        QTest::newRow("live avi") << "http://h/a.avi" << live << "http://h/a.avi";
        QTest::newRow("live movie path") << "http://h/movie/u/p/9" << live << "http://h/movie/u/p/9";
        QTest::newRow("live series path") << "http://h/series/u/p/9.ts" << live << "http://h/series/u/p/9.ts";
        QTest::newRow("radio not live") << "https://h/radio/stream" << "Radios" << "https://h/radio/stream";
        QTest::newRow("radio live path") << "https://h/live/radio" << "Radios" << "https://h/live/radio.m3u8";
        QTest::newRow("movie type") << "http://h/film/1" << "Movies" << "http://h/film/1";
        // The suffix match is case-sensitive: .TS is not taken for .ts, so .m3u8 is appended after
        // it. An upper-case scheme leaves the whole address untouched.
        QTest::newRow("upper-case TS") << "http://h/live/1.TS" << live << "http://h/live/1.TS.m3u8";
        QTest::newRow("upper-case scheme") << "HTTP://h/live/1.ts" << live << "HTTP://h/live/1.ts";
        QTest::newRow("rtmp") << "rtmp://h/live/1" << live << "rtmp://h/live/1";
        QTest::newRow("youtube link") << "youtube://channel/x" << live << "youtube://channel/x";
        QTest::newRow("file path") << "/home/u/a.ts" << live << "/home/u/a.ts";
        // Query strings stay after the rewritten path.
        QTest::newRow("token .ts") << "http://h/live/u/p/123.ts?token=x" << live << "http://h/live/u/p/123.m3u8?token=x";
        QTest::newRow("token bare") << "http://h/ch/1?token=x&b=2" << live << "http://h/ch/1.m3u8?token=x&b=2";
        QTest::newRow("token .m3u8") << "http://h/ch/1.m3u8?token=x" << live << "http://h/ch/1.m3u8?token=x";
        QTest::newRow("token mp4") << "http://h/live/a.mp4?t=1" << live << "http://h/live/a.mp4?t=1";
        // Only the path decides. A /live/ inside the query does not make a radio live, and in
        // a?f=b.ts the suffix goes onto "a" while b.ts stays as it is.
        QTest::newRow("query holds /live/") << "http://h/radio?next=/live/x" << "Radios" << "http://h/radio?next=/live/x";
        QTest::newRow("query holds .ts") << "http://h/live/a?f=b.ts" << live << "http://h/live/a.m3u8?f=b.ts";
        QTest::newRow("fragment") << "http://h/live/a.ts#t" << live << "http://h/live/a.m3u8#t";
    }
    void rule()
    {
        QFETCH(QString, url);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        QCOMPARE(PlayableStreamUrl::forPlayer(url, type), expected);
    }
};

// The value of qExec becomes the exit code, which is non-zero when a row fails.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestPlayableStreamUrl t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_playable_stream_url.moc"
