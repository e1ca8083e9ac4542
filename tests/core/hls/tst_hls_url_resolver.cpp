// The one URL resolver of HLS playlists: http(s) addresses kept as written, everything else
// exactly as QUrl resolves it (the quick join of plain paths included).
#include "core/hls/hls_url_resolver.h"

#include <QtTest>

namespace {
// The yardstick: what QUrl itself makes of the pair, percent-encoded, so a space comes out as %20.
QString standard(const QString &base, const QString &reference)
{
    return QUrl(base).resolved(QUrl(reference)).toString(QUrl::FullyEncoded);
}
} // namespace

class TstHlsUrlResolver : public QObject
{
    Q_OBJECT
private slots:
    void resolve_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected");
        // Query and fragment are there to be dropped: a relative path loses both, while the empty
        // reference below keeps ?token=x and loses #f.
        const QString b = QStringLiteral("http://h:8080/live/sub/index.m3u8?token=x#f");
        QTest::newRow("plain relative") << b << "seg_1.ts" << "http://h:8080/live/sub/seg_1.ts";
        QTest::newRow("relative with query") << b << "a/seg.ts?t=1&u=a:b/c?d" << "http://h:8080/live/sub/a/seg.ts?t=1&u=a:b/c?d";
        QTest::newRow("root") << b << "/x/y.ts" << "http://h:8080/x/y.ts";
        QTest::newRow("dot segments") << b << "../other/./seg.ts" << "http://h:8080/live/other/seg.ts";
        QTest::newRow("root with dot segments") << b << "/a/../b.ts" << "http://h:8080/b.ts";
        QTest::newRow("scheme-relative") << "https://h/a/b.m3u8" << "//cdn/x.ts" << "https://cdn/x.ts";
        // Upper-case host, dot segment and space all survive; QUrl would have changed them, which
        // is why resolve() leaves http references out of its comparison with standard().
        QTest::newRow("http kept as written") << b << "http://O/a/../b c.ts" << "http://O/a/../b c.ts";
        QTest::newRow("https kept as written") << b << "https://cdn.example/a/b.ts?x=1&y=2" << "https://cdn.example/a/b.ts?x=1&y=2";
        QTest::newRow("other scheme") << b << "data:x" << "data:x";
        QTest::newRow("space and non-ASCII encoded") << b << "a b/ñ.ts" << "http://h:8080/live/sub/a%20b/%C3%B1.ts";
        // A lone query replaces the base's query and keeps its file name.
        QTest::newRow("query only") << b << "?v=2" << "http://h:8080/live/sub/index.m3u8?v=2";
        QTest::newRow("empty") << b << "" << "http://h:8080/live/sub/index.m3u8?token=x";
        QTest::newRow("base without path") << "http://h" << "a.ts" << "http://h/a.ts";
        QTest::newRow("base with user and IPv6 host") << "http://u:p@[::1]:81/l/i.m3u8" << "/a.ts" << "http://u:p@[::1]:81/a.ts";
        QTest::newRow("base with dot segments") << "http://h/a/./b/../c/i.m3u8" << "s.ts" << "http://h/a/c/s.ts";
        QTest::newRow("relative base") << "live/i.m3u8" << "s.ts" << "live/s.ts";
        QTest::newRow("no base") << "" << "s.ts" << "s.ts";
    }
    void resolve()
    {
        QFETCH(QString, base);
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        const Hls::UrlResolver resolver(base);
        QCOMPARE(resolver.resolve(reference), expected);
        // Besides the resolver, this checks the table itself: for a reference not starting with
        // http, the expected text must be QUrl's own answer.
        if (!reference.startsWith("http")) {
            QCOMPARE(expected, standard(base, reference));
            QCOMPARE(resolver.resolveUrl(reference).toString(QUrl::FullyEncoded), expected);
        }
    }

    // The quick join gives what QUrl gives for every printable ASCII character, in every place.
    void quickJoinMatchesQUrl()
    {
        // A base with file name and query, one that ends in a directory and holds an escape, and
        // one with no path at all.
        const QStringList bases = {"http://h:8080/live/sub/index.m3u8?token=x", "https://H.example/a%20b/", "http://h"};
        for (const QString &base : bases) {
            const Hls::UrlResolver resolver(base);
            // 95 characters, from space to '~', in eight places on three bases. Some change what
            // the reference is: ':' makes "a:b.ts" start with a scheme, '.' makes "dir/../s.ts"
            // climb a directory, '/' makes "//" open a host part, '#' starts a fragment.
            for (char16_t c = 0x20; c < 0x7f; ++c) {
                const QString ch(QChar{c});
                for (const QString &reference :
                     {ch, "a" + ch + "b.ts", ch + "x/y.ts", "/p" + ch + "q.ts", "dir/" + ch + ch + "/s.ts", "s.ts?q=" + ch,
                      "s.ts?" + ch + "=1", "/" + ch}) {
                    if (reference.startsWith("http"))
                        continue;
                    QCOMPARE(resolver.resolve(reference), standard(base, reference));
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstHlsUrlResolver)
#include "tst_hls_url_resolver.moc"
