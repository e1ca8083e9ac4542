// The recorder's playlist reader: master playlists, media playlists, tags that
// make a stream unrecordable, and URI resolution.
#include "apps/iptv_player/services/hls_playlist_reader.h"

#include <QtTest>

// Feeds literal playlist text and a base address to readHlsPlaylist and checks the HlsPlaylist
// that comes back. The slots share no state, and a slot with a "_data" twin runs once for each row
// of its table. Together they fix the split a caller relies on: a master result carries a variant
// address and no segments, and other text is read as media, with segments, an end mark and flags
// for what cannot simply be copied.
class TestHlsPlaylistReader : public QObject
{
    Q_OBJECT
private slots:
    void masterTakesTheFirstVariantWithAUri_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("variant");
        // The second variant has the higher bandwidth, so the choice goes by position alone. The
        // name replaces the last piece of the base path: index.m3u8 becomes hi.m3u8 under /live/.
        QTest::newRow("relative") << QByteArray("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nhi.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=2\nlo.m3u8\n")
                                  << "http://h/live/hi.m3u8";
        // The address need not follow its tag directly: the blank line and "# note" are passed
        // over, and spaces and the carriage return are trimmed. A leading slash replaces the whole
        // base path, so /live drops out.
        QTest::newRow("CRLF, blanks and comments before the URI")
            << QByteArray("#EXTM3U\r\n#EXT-X-STREAM-INF:BANDWIDTH=1\r\n\r\n# note\r\n  /abs/v.m3u8  \r\n") << "http://h/abs/v.m3u8";
        QTest::newRow("absolute") << QByteArray("#EXT-X-STREAM-INF:X\nhttps://cdn/v.m3u8?t=1\n") << "https://cdn/v.m3u8?t=1";
        // The URI attribute of a media tag is not a variant: a.m3u8 is passed over for v.m3u8.
        QTest::newRow("media tags before the variant")
            << QByteArray("#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,URI=\"a.m3u8\"\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n") << "http://h/live/v.m3u8";
    }
    void masterTakesTheFirstVariantWithAUri()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, variant);
        const HlsPlaylist p = readHlsPlaylist(text, QUrl("http://h/live/index.m3u8"));
        QVERIFY(p.isMaster());
        QCOMPARE(p.variantUrl.toString(), variant);
        QVERIFY(p.segments.isEmpty());
    }

    void masterWithoutUriIsReadAsMedia()
    {
        // A master needs both the tag and an address. With the tag alone the caller gets a media
        // playlist of no segments and has to handle that case itself.
        const HlsPlaylist p = readHlsPlaylist("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n\n", QUrl("http://h/x.m3u8"));
        QVERIFY(!p.isMaster());
        QVERIFY(p.segments.isEmpty());
    }

    void mediaSegmentsInOrder()
    {
        // "../b.ts" climbs one folder from /live/sub/ to /live/, after its spaces and carriage
        // return are trimmed.
        const QByteArray text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\na.ts\n\n#EXTINF:2,\n  ../b.ts \r\n"
                                "#EXTINF:2,\nhttp://other/c.ts?x=1\n#EXT-X-ENDLIST\n";
        const HlsPlaylist p = readHlsPlaylist(text, QUrl("http://h/live/sub/index.m3u8"));
        QVERIFY(!p.isMaster());
        QCOMPARE(p.segments.size(), 3);
        QCOMPARE(p.segments[0].toString(), QStringLiteral("http://h/live/sub/a.ts"));
        QCOMPARE(p.segments[1].toString(), QStringLiteral("http://h/live/b.ts"));
        QCOMPARE(p.segments[2].toString(), QStringLiteral("http://other/c.ts?x=1"));
        QVERIFY(p.endList);
        QVERIFY(!p.encrypted);
        QVERIFY(!p.hasInitSection);
    }

    void endListOnlyAsAWholeLine()
    {
        // A match on the start of the line would take this longer tag for the end and stop a live
        // stream early.
        QVERIFY(!readHlsPlaylist("#EXT-X-ENDLIST-NOT\na.ts\n", QUrl("http://h/")).endList);
        QVERIFY(readHlsPlaylist("a.ts\n  #EXT-X-ENDLIST  \n", QUrl("http://h/")).endList);
    }

    void unrecordableTags_data()
    {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<bool>("init");
        QTest::addColumn<bool>("ranges");
        QTest::newRow("AES-128") << QByteArray("#EXT-X-KEY:METHOD=AES-128,URI=\"k\"") << true << false << false;
        // METHOD comes second here, so it has to be found by name and not by place.
        QTest::newRow("SAMPLE-AES") << QByteArray("#EXT-X-KEY:URI=\"k\",METHOD=SAMPLE-AES") << true << false << false;
        // A key tag without a method counts as encrypted, the cautious answer.
        QTest::newRow("no method") << QByteArray("#EXT-X-KEY:URI=\"k\"") << true << false << false;
        QTest::newRow("NONE") << QByteArray("#EXT-X-KEY:METHOD=NONE") << false << false << false;
        QTest::newRow("map") << QByteArray("#EXT-X-MAP:URI=\"init.mp4\"") << false << true << false;
        QTest::newRow("byte range") << QByteArray("#EXT-X-BYTERANGE:1000@0") << false << false << true;
        // A tag counts when its line starts with it, not when it stands later in the line.
        QTest::newRow("byte range named in a comment") << QByteArray("# #EXT-X-BYTERANGE:1000@0") << false << false << false;
    }
    void unrecordableTags()
    {
        QFETCH(QByteArray, tag);
        QFETCH(bool, encrypted);
        QFETCH(bool, init);
        QFETCH(bool, ranges);
        // One plain segment follows the tag, so the size check shows that a flag does not stop the
        // reading.
        const HlsPlaylist p = readHlsPlaylist("#EXTM3U\n" + tag + "\n#EXTINF:1,\na.ts\n", QUrl("http://h/"));
        QCOMPARE(p.encrypted, encrypted);
        QCOMPARE(p.hasInitSection, init);
        QCOMPARE(p.byteRanges, ranges);
        QCOMPARE(p.segments.size(), 1);
    }

    void garbageNeverCrashes()
    {
        // The length 10 is given because the text holds a zero byte, at which a plain literal
        // would end after two bytes. No result is compared: the slot passes when the calls return.
        for (const QByteArray &text : {QByteArray(), QByteArray("\n\n\n"), QByteArray("\xff\xfe\x00garbage", 10),
                                       QByteArray("#EXT-X-STREAM-INF"), QByteArray("#EXT-X-KEY"), QByteArray(":::\n%%%\n")})
            readHlsPlaylist(text, QUrl("http://h/x.m3u8"));
    }
};

QTEST_GUILESS_MAIN(TestHlsPlaylistReader)
#include "tst_hls_playlist_reader.moc"
