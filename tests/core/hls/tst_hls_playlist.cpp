// The shared HLS playlist reader: line kinds, variants with their attributes, renditions,
// segments with durations, keys, maps, the end of the list, attribute lists, and text that
// is not a playlist at all.
#include "core/hls/hls_playlist.h"

#include <QtTest>

using Hls::Line;

// Feeds literal playlist text to the reader and compares the parsed lines, tags, segments,
// variants and attributes with values worked out by hand. Expected line numbers count from 0 and
// include blank and comment lines, so adding a line to a sample shifts the numbers checked below
// it. Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for
// the slot it is named after.
class TstHlsPlaylist : public QObject
{
    Q_OBJECT
private slots:
    void lineKinds()
    {
        const Hls::Playlist p = Hls::readPlaylist(QStringLiteral("#EXTM3U\r\n\n  \n# a comment\n  #EXTINF:6,\n seg.ts \r\n#EXT-X-ENDLIST"));
        const QList<Line::Kind> kinds = {Line::Kind::Tag,     Line::Kind::Blank, Line::Kind::Blank, Line::Kind::Comment,
                                         Line::Kind::Tag,     Line::Kind::Uri,   Line::Kind::Tag};
        // A failed QCOMPARE leaves the test, so the loop below never indexes past the end.
        QCOMPARE(p.lines.size(), kinds.size());
        for (int i = 0; i < kinds.size(); ++i)
            QCOMPARE(p.lines[i].kind, kinds[i]);
        // The raw line keeps its carriage return and spaces, while the parsed uri below is
        // trimmed.
        QCOMPARE(p.rawLine(0), QStringLiteral("#EXTM3U\r"));
        QCOMPARE(p.rawLine(5), QStringLiteral(" seg.ts \r"));
        QVERIFY(!p.lines[0].indented);
        QVERIFY(p.lines[4].indented);
        QVERIFY(p.lines[5].indented);
        QCOMPARE(p.tags.size(), 3);
        QCOMPARE(p.tags[1].name, QStringLiteral("#EXTINF"));
        QCOMPARE(p.tags[1].line, 4);
        QCOMPARE(p.segments.size(), 1);
        QCOMPARE(p.segments[0].uri, QStringLiteral("seg.ts"));
        QVERIFY(p.endList);
        QVERIFY(!p.isMaster());
    }

    void rawLinesRebuildTheText_data()
    {
        QTest::addColumn<QString>("text");
        // Empty text must still give one empty line, as split() does.
        QTest::newRow("empty") << QString();
        QTest::newRow("one line, no end") << QStringLiteral("#EXTM3U");
        QTest::newRow("trailing line end") << QStringLiteral("#EXTM3U\n");
        // Five lines: two with a lone carriage return, the one with the letter, then two empty
        // ones.
        QTest::newRow("CRLF and blanks") << QStringLiteral("\r\n\r\n a \r\n\n");
    }
    void rawLinesRebuildTheText()
    {
        QFETCH(QString, text);
        const Hls::Playlist p = Hls::readPlaylist(text);
        QStringList raw;
        for (int i = 0; i < p.lines.size(); ++i)
            raw << p.rawLine(i).toString();
        // Joining the raw lines with line feeds gives back the exact text, so a caller can rewrite
        // one line and leave the rest untouched.
        QCOMPARE(raw, text.split(QLatin1Char('\n')));
    }

    void masterPlaylist()
    {
        const Hls::Playlist p = Hls::readPlaylist(QStringLiteral(
            "#EXTM3U\n"
            "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",LANGUAGE=\"en\",NAME=\"English\",URI=\"a/en.m3u8\"\n"
            "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",LANGUAGE=\"es\",NAME=\"Spanish, Spain\",DEFAULT=YES,URI=\"a/es.m3u8\"\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=1280000,CODECS=\"avc1.4d401f,mp4a.40.2\",AUDIO=\"aud\"\n"
            "v/low.m3u8\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=2560000,AUDIO=\"aud\"\n"
            "# the URI comes after comments and blank lines\n\n"
            "v/high.m3u8\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=1\n"));
        QVERIFY(p.isMaster());
        // The last stream tag has no URI after it and still counts as a variant.
        QCOMPARE(p.variants.size(), 3);
        QCOMPARE(p.variants[0].uri, QStringLiteral("v/low.m3u8"));
        QCOMPARE(p.variants[0].attributes.value(u"BANDWIDTH"), QStringLiteral("1280000"));
        // Attribute names are looked up without regard to case, and the comma inside the quotes
        // does not end the value.
        QCOMPARE(p.variants[0].attributes.value(u"codecs"), QStringLiteral("avc1.4d401f,mp4a.40.2"));
        QCOMPARE(p.variants[0].attributes.value(u"AUDIO"), QStringLiteral("aud"));
        QCOMPARE(p.variants[0].tagLine, 3);
        QCOMPARE(p.variants[0].uriLine, 4);
        QCOMPARE(p.variants[1].uri, QStringLiteral("v/high.m3u8"));
        QCOMPARE(p.variants[2].uri, QString());
        // -1 marks a variant for which no URI line was found.
        QCOMPARE(p.variants[2].uriLine, -1);
        QCOMPARE(p.renditions.size(), 2);
        QCOMPARE(p.renditions[1].attributes.value(u"NAME"), QStringLiteral("Spanish, Spain"));
        QCOMPARE(p.renditions[1].attributes.value(u"DEFAULT"), QStringLiteral("YES"));
        QCOMPARE(p.renditions[1].attributes.value(u"URI"), QStringLiteral("a/es.m3u8"));
        // URI lines claimed by a stream tag must not show up as segments too.
        QVERIFY(p.segments.isEmpty());
    }

    void mediaPlaylist()
    {
        const Hls::Playlist p = Hls::readPlaylist(QByteArray(
            "#EXTM3U\n#EXT-X-TARGETDURATION:6\n"
            "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\",IV=0x1\n"
            "#EXT-X-MAP:URI=\"init.mp4\",BYTERANGE=\"720@0\"\n"
            "#EXTINF:6.006,Opening\n#EXT-X-BYTERANGE:100@0\na.ts\n"
            "#EXTINF:bad\nb.ts\n"
            "stray.ts\n"
            "#EXTINF:4,\n#EXT-X-PROGRAM-DATE-TIME:2026-01-01T00:00:00Z\nc.ts?x=1\n"
            "#EXT-X-ENDLIST\n"));
        QVERIFY(!p.isMaster());
        // a.ts, b.ts, stray.ts and c.ts: a URI line makes a segment even without a duration tag
        // before it.
        QCOMPARE(p.segments.size(), 4);
        QCOMPARE(p.segments[0].uri, QStringLiteral("a.ts"));
        // The byte range tag between the duration and the URI must not break their pairing.
        QCOMPARE(p.segments[0].duration, std::optional<double>(6.006));
        QCOMPARE(p.segments[0].title, QStringLiteral("Opening"));
        QCOMPARE(p.segments[1].duration, std::optional<double>(0.0)); // an "#EXTINF" without a number
        QCOMPARE(p.segments[2].uri, QStringLiteral("stray.ts"));
        // No value at all means there was no duration tag, unlike the 0.0 of b.ts, whose tag had
        // an unreadable number. It also shows that b.ts's duration does not carry over.
        QVERIFY(!p.segments[2].duration);
        QCOMPARE(p.segments[3].uri, QStringLiteral("c.ts?x=1"));
        QCOMPARE(p.segments[3].duration, std::optional<double>(4.0));
        QCOMPARE(p.keys.size(), 1);
        QCOMPARE(p.keys[0].value(u"METHOD"), QStringLiteral("AES-128"));
        QCOMPARE(p.keys[0].value(u"IV"), QStringLiteral("0x1"));
        QCOMPARE(p.maps.size(), 1);
        QCOMPARE(p.maps[0].value(u"BYTERANGE"), QStringLiteral("720@0"));
        QVERIFY(p.endList);
    }

    void attributeLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pairs"); // name=value, as read
        QTest::newRow("quoted commas") << "A=1,B=\"x,y\",C=z" << QStringList{"A=1", "B=x,y", "C=z"};
        QTest::newRow("white space") << " A = 1 , B= \"q\" " << QStringList{"A=1", "B=q"};
        // A name without an equals sign is dropped, whereas a name with an empty value, as in the
        // next row, is kept.
        QTest::newRow("pair without value") << "A,B=2" << QStringList{"B=2"};
        QTest::newRow("empty values") << "A=,B=\"\"" << QStringList{"A=", "B="};
        // Without a closing quote the value ends at the next comma and keeps its opening quote, so
        // B is still read.
        QTest::newRow("unclosed quote") << "A=\"open,B=2" << QStringList{"A=\"open", "B=2"};
        // Anything between the closing quote and the next comma is ignored.
        QTest::newRow("text after a quote") << "A=\"x\"junk,B=2" << QStringList{"A=x", "B=2"};
        QTest::newRow("nothing") << "" << QStringList{};
        QTest::newRow("only commas") << ",,," << QStringList{};
    }
    void attributeLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pairs);
        const Hls::AttributeList list = Hls::AttributeList::parse(text);
        QStringList read;
        // For the first row, B's value starts at 7, just after the opening quote, and has length
        // 3.
        for (const Hls::Attribute &a : list.items()) {
            read << a.name + "=" + a.value;
            // The recorded place is where the value stands in the text.
            QCOMPARE(QStringView(text).sliced(a.valueFrom, a.valueLength), QStringView(a.value));
        }
        QCOMPARE(read, pairs);
    }

    void attributePositionsAreInTheRawLine()
    {
        const QString text = QStringLiteral("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\r\n");
        const Hls::Playlist p = Hls::readPlaylist(text);
        // Positions count from the start of the raw line, not of the tag's value: the key name
        // starts at 31, after the 11 characters of the tag and its colon and 20 more of
        // attributes.
        const Hls::AttributeList a = p.tags[1].attributes();
        const Hls::Attribute *uri = a.find(u"uri");
        // Stops the test before a null pointer would be dereferenced.
        QVERIFY(uri);
        QVERIFY(uri->quoted);
        QCOMPARE(p.rawLine(1).sliced(uri->valueFrom, uri->valueLength), QStringLiteral("k.bin"));
        QVERIFY(!a.find(u"IV"));
        // Null, not merely empty, is how a missing attribute differs from one written with an
        // empty value.
        QVERIFY(a.value(u"IV").isNull());
    }

    void tagsWithoutValue()
    {
        const Hls::Playlist p = Hls::readPlaylist(QStringLiteral("#EXT-X-KEY\n#EXT-X-STREAM-INF\nv.m3u8\n"));
        QCOMPARE(p.tags.size(), 2);
        QVERIFY(p.tags[0].value.isNull());
        QCOMPARE(p.keys.size(), 1);
        // A key tag without a value still adds an entry, so the number of keys matches the number
        // of key tags.
        QVERIFY(p.keys[0].isEmpty());
        QCOMPARE(p.variants.size(), 1);
        // A stream tag without attributes still claims the next URI line.
        QCOMPARE(p.variants[0].uri, QStringLiteral("v.m3u8"));
    }

    void anyBytesAreRead()
    {
        // The explicit length 10 keeps the bytes after the embedded zero, where a plain literal
        // would be cut.
        for (const QByteArray &text : {QByteArray(), QByteArray("\n\n\n"), QByteArray("\xff\xfe\x00garbage", 10),
                                       QByteArray("#EXT-X-STREAM-INF"), QByteArray("#EXTINF:"), QByteArray("#EXT-X-KEY:="),
                                       QByteArray("#EXT-X-MEDIA:\"\"\"=,=\""), QByteArray(":::\n%%%\n")}) {
            const Hls::Playlist p = Hls::readPlaylist(text);
            QVERIFY(!p.lines.isEmpty());
        }
    }
};

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TstHlsPlaylist)
#include "tst_hls_playlist.moc"
