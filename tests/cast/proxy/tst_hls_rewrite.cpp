// Playlist rewriting, address resolution and URI-component encoding of the media proxy.
#include "cast/utils/hls_parser.h"
#include "test_helpers.h"

#include <QtTest>

namespace {
const QString kBase = QStringLiteral("http://10.0.0.1:5000");
const QString kToken = QStringLiteral("tok0123456789abc");
// The explicit port makes a lost or defaulted port show up in every row that resolves against this
// address, and a bare "a.ts" has to land in /live/.
const QString kPlaylist = QStringLiteral("http://h:8080/live/index.m3u8");
// Expected values go through the same encoder as the code under test, so rows built with this
// helper check the address and segment name but not the escaping. The first row of rewrite_data()
// spells its escapes out, and encodeComponent() checks the encoder by itself.
QString proxied(const QString &absolute, const QString &seg = {})
{
    return kBase + "/stream/" + kToken + seg + "?url=" + HlsParser::encodeUriComponent(absolute);
}
} // namespace

class TstHlsRewrite : public QObject
{
    Q_OBJECT
private slots:
    void rewrite_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::newRow("relative segment")
            << "#EXTINF:6.0,\nseg1.ts"
            << "#EXTINF:6.0,\n" + kBase + "/stream/" + kToken + "/seg1.ts?url=http%3A%2F%2Fh%3A8080%2Flive%2Fseg1.ts";
        // The name in the path comes from the running count, not from the source: b.ts becomes
        // /seg1.ts. Escaping "&" and "=" keeps the source's own query inside the single url
        // parameter.
        QTest::newRow("absolute segment encoded unchanged")
            << "#EXTINF:6.0,\nhttps://cdn.example/a/b.ts?x=1&y=2"
            << "#EXTINF:6.0,\n" + proxied("https://cdn.example/a/b.ts?x=1&y=2", "/seg1.ts");
        QTest::newRow("root-relative segment") << "#EXTINF:6,\n/x/y.ts"
                                               << "#EXTINF:6,\n" + proxied("http://h:8080/x/y.ts", "/seg1.ts");
        QTest::newRow("segments are numbered")
            << "#EXTM3U\n#EXTINF:6,\na.ts\n#EXTINF:6,\nb.ts\n#EXT-X-ENDLIST\n"
            << "#EXTM3U\n#EXTINF:6,\n" + proxied("http://h:8080/live/a.ts", "/seg1.ts") + "\n#EXTINF:6,\n"
                   + proxied("http://h:8080/live/b.ts", "/seg2.ts") + "\n#EXT-X-ENDLIST\n";
        // The variant's address comes first, yet the segment after it is still seg1, so only
        // addresses announced by EXTINF move the counter.
        QTest::newRow("variants get no segment part and do not count")
            << "#EXT-X-STREAM-INF:BANDWIDTH=1\nlow/index.m3u8\n#EXTINF:6,\na.ts"
            << "#EXT-X-STREAM-INF:BANDWIDTH=1\n" + proxied("http://h:8080/live/low/index.m3u8") + "\n#EXTINF:6,\n"
                   + proxied("http://h:8080/live/a.ts", "/seg1.ts");
        // Only the text between the quotes of URI is replaced. The address carries no segment
        // part, as it belongs to a tag and not to an EXTINF.
        QTest::newRow("key attribute, others kept")
            << "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\",IV=0x1"
            << "#EXT-X-KEY:METHOD=AES-128,URI=\"" + proxied("http://h:8080/live/k.bin") + "\",IV=0x1";
        QTest::newRow("map and media attributes")
            << "#EXT-X-MAP:URI=\"init.mp4\"\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\"/aud/en.m3u8\""
            << "#EXT-X-MAP:URI=\"" + proxied("http://h:8080/live/init.mp4") + "\"\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=\""
                   + proxied("http://h:8080/aud/en.m3u8") + "\"";
        QTest::newRow("rendition keeps its language and name")
            << QString::fromUtf8("#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",LANGUAGE=\"spa\",NAME=\"Español\",DEFAULT=YES,URI=\"es.m3u8\"")
            << QString::fromUtf8("#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",LANGUAGE=\"spa\",NAME=\"Español\",DEFAULT=YES,URI=\"")
                   + proxied("http://h:8080/live/es.m3u8") + "\"";
        QTest::newRow("tag without URI unchanged") << "#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\""
                                                   << "#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\"";
        // An EXTINF stays pending across other tags until an address line uses it up.
        QTest::newRow("byterange between EXTINF and URI")
            << "#EXTINF:4,\n#EXT-X-BYTERANGE:100@0\nall.ts"
            << "#EXTINF:4,\n#EXT-X-BYTERANGE:100@0\n" + proxied("http://h:8080/live/all.ts", "/seg1.ts");
        QTest::newRow("other tag between EXTINF and URI")
            << "#EXTINF:4,\n#EXT-X-PROGRAM-DATE-TIME:2024-01-01T00:00:00Z\nx.ts"
            << "#EXTINF:4,\n#EXT-X-PROGRAM-DATE-TIME:2024-01-01T00:00:00Z\n" + proxied("http://h:8080/live/x.ts", "/seg1.ts");
        // Tag lines keep their carriage return, while the rewritten address line loses it and ends
        // in a bare "\n". A "\r" left on the address would otherwise be encoded into the url
        // parameter.
        QTest::newRow("CRLF lines") << "#EXTM3U\r\n#EXTINF:6,\r\nseg1.ts\r\n"
                                    << "#EXTM3U\r\n#EXTINF:6,\r\n" + proxied("http://h:8080/live/seg1.ts", "/seg1.ts") + "\n";
        // Empty lines and lines of spaces are copied as they are and do not use up the pending
        // EXTINF.
        QTest::newRow("blank lines kept") << "#EXTINF:6,\n\n  \nseg.ts"
                                          << "#EXTINF:6,\n\n  \n" + proxied("http://h:8080/live/seg.ts", "/seg1.ts");
        QTest::newRow("URI without EXTINF unchanged") << "#EXTM3U\nstray.ts" << "#EXTM3U\nstray.ts";
        // With the leading spaces the EXTINF is not recognised, so the address after it counts as
        // a stray one and is left alone.
        QTest::newRow("indented tag is no tag") << "  #EXTINF:6,\nseg.ts" << "  #EXTINF:6,\nseg.ts";
        // A line whose first visible character is "#" is neither a tag nor an address here: it is
        // copied, and the EXTINF waits for seg.ts.
        QTest::newRow("indented tag between EXTINF and URI is no URI")
            << "#EXTINF:6,\n  #EXT-X-FOO\nseg.ts" << "#EXTINF:6,\n  #EXT-X-FOO\n" + proxied("http://h:8080/live/seg.ts", "/seg1.ts");
        // A plain search for URI=" would stop inside X-URI, and a plain split at commas would
        // break NAME="a,b". The trailing "\r" stays because this is a tag line.
        QTest::newRow("URI attribute found by name, other attributes kept")
            << "#EXT-X-MEDIA:TYPE=AUDIO,X-URI=\"x\",NAME=\"a,b\",URI=\"en.m3u8\"\r"
            << "#EXT-X-MEDIA:TYPE=AUDIO,X-URI=\"x\",NAME=\"a,b\",URI=\"" + proxied("http://h:8080/live/en.m3u8") + "\"\r";
    }

    void rewrite()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(HlsParser::rewritePlaylist(input, kPlaylist, kBase, kToken), expected);
    }

    // The list holds the resolved upstream addresses in playlist order, from tag attributes and
    // segments alike. stray.ts has no EXTINF, is not rewritten and so must not be listed.
    void collectsEveryUpstreamWritten()
    {
        QStringList upstreams;
        HlsParser::rewritePlaylist("#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n#EXTINF:6,\na.ts\nstray.ts\n", kPlaylist,
                                   kBase, kToken, &upstreams);
        QCOMPARE(upstreams, QStringList({"http://h:8080/live/k.bin", "http://h:8080/live/a.ts"}));
    }

    void boundedRewrite()
    {
        const QString text = "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n#EXTINF:6,\na.ts\n#EXTINF:6,\nb.ts\n";
        const QString whole = HlsParser::rewritePlaylist(text, kPlaylist, kBase, kToken);
        QStringList upstreams;
        const auto collect = [&](const QString &u) { upstreams << u; };
        // Up to the bound: the same text and addresses as unbounded.
        QCOMPARE(HlsParser::rewritePlaylist(text, kPlaylist, kBase, kToken, whole.size(), collect), whole);
        // This check has to come before the next call, which shares the same callback and may add
        // addresses before it gives up.
        QCOMPARE(upstreams, QStringList({"http://h:8080/live/k.bin", "http://h:8080/live/a.ts", "http://h:8080/live/b.ts"}));
        // One character less: nothing.
        QCOMPARE(HlsParser::rewritePlaylist(text, kPlaylist, kBase, kToken, whole.size() - 1, collect), std::nullopt);
        // A long playlist stops near the bound, not at its end.
        const QString huge = "#EXTM3U\n" + QString("#EXTINF:1,\nx\n").repeated(100000);
        upstreams.clear();
        // One rewritten segment takes about 100 characters here: 11 for the EXTINF line and some
        // 90 for the proxied address. A bound of 10000 is thus reached after roughly 100 of the
        // 100000 segments.
        QCOMPARE(HlsParser::rewritePlaylist(huge, kPlaylist, kBase, kToken, 10000, collect), std::nullopt);
        // The callback runs once for each address written, so its count shows how far the rewrite
        // got before it returned nothing.
        QVERIFY2(upstreams.size() < 200, qPrintable(QString::number(upstreams.size())));
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http") << "http://o/x.ts" << kPlaylist << "http://o/x.ts";
        QTest::newRow("https") << "https://o/x.ts" << kPlaylist << "https://o/x.ts";
        // Only the scheme is taken from the base; host and path come from the reference.
        QTest::newRow("scheme-relative") << "//cdn/x.ts" << "https://h/a/b.m3u8" << "https://cdn/x.ts";
        QTest::newRow("root with port") << "/x.ts" << kPlaylist << "http://h:8080/x.ts";
        QTest::newRow("root without port") << "/x.ts" << "https://h/a/b.m3u8" << "https://h/x.ts";
        QTest::newRow("relative") << "seg.ts?t=1" << kPlaylist << "http://h:8080/live/seg.ts?t=1";
        // The base directory is /a/b/, so ".." leads to /a/ and "." adds nothing, which gives
        // /a/other/seg.ts.
        QTest::newRow("dot segments") << "../other/./seg.ts" << "http://h/a/b/c.m3u8" << "http://h/a/other/seg.ts";
        QTest::newRow("query of base dropped") << "s.ts" << "http://h/a/i.m3u8?token=x" << "http://h/a/s.ts";
    }

    void resolve()
    {
        QFETCH(QString, reference);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QCOMPARE(HlsParser::resolveUrl(reference, base), expected);
    }

    void encodeComponent()
    {
        // Escapes are made from UTF-8 bytes, so "ñ" becomes the two escapes %C3%B1, and a space
        // becomes %20 rather than "+".
        QCOMPARE(HlsParser::encodeUriComponent("http://h/a b?x=1&y=ñ#f"),
                 QString("http%3A%2F%2Fh%2Fa%20b%3Fx%3D1%26y%3D%C3%B1%23f"));
        // These characters pass unescaped, the same set that JavaScript's encodeURIComponent
        // leaves alone.
        QCOMPARE(HlsParser::encodeUriComponent("AZaz09-_.!~*'()"), QString("AZaz09-_.!~*'()"));
        // A bare "+" could be read back as a space, and a bare "%" as the start of an escape.
        QCOMPARE(HlsParser::encodeUriComponent("+%/"), QString("%2B%25%2F"));
    }
};

// A hand-written main lets isolateUserDirs() run before the application object exists.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstHlsRewrite t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_hls_rewrite.moc"
