// The LAN proxy's request reading: routes, query values, token and folder checks.
#include "core/utils/iptv_proxy_request.h"

#include <QTest>

using namespace IptvProxyRequest;

class TestIptvProxyRequest : public QObject
{
    Q_OBJECT
private slots:
    // Paths match whole: a trailing slash, one extra letter or an empty path gives NotFound, never
    // the nearest route.
    void routes()
    {
        QCOMPARE(routeFor("/stream"), Route::Stream);
        QCOMPARE(routeFor("/file"), Route::File);
        QCOMPARE(routeFor("/file/"), Route::NotFound);
        QCOMPARE(routeFor("/streams"), Route::NotFound);
        QCOMPARE(routeFor("/"), Route::NotFound);
        QCOMPARE(routeFor(""), Route::NotFound);
        QVERIFY(isAllowedMethod("GET") && isAllowedMethod("HEAD") && isAllowedMethod("OPTIONS"));
        // Method names compare by case, as HTTP defines them, so "get" is refused although "GET"
        // passes.
        QVERIFY(!isAllowedMethod("POST") && !isAllowedMethod("get") && !isAllowedMethod("DELETE"));
    }

    // Qt Test pairs this with queryValues() by the _data suffix and runs that slot once per row.
    // Column names and types must match the QFETCH lines there.
    void queryValues_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QByteArray("a=1&token=abc") << "token" << true << "abc";
        QTest::newRow("first wins") << QByteArray("token=x&token=y") << "token" << true << "x";
        QTest::newRow("absent") << QByteArray("a=1") << "token" << false << "";
        QTest::newRow("empty query") << QByteArray("") << "token" << false << "";
        // A key without "=" counts as present with an empty value, which keeps it apart from an
        // absent key.
        QTest::newRow("no value") << QByteArray("token") << "token" << true << "";
        QTest::newRow("empty value") << QByteArray("token=") << "token" << true << "";
        QTest::newRow("plus is space") << QByteArray("q=a+b") << "q" << true << "a b";
        // Pairs are split before decoding: %26 becomes "&" inside the value. Decoding first would
        // end the value at "/a b".
        QTest::newRow("encoded") << QByteArray("q=%2Fa%20b%26c") << "q" << true << "/a b&c";
        // Keys are decoded before they are compared: %6B is "k", so "to%6Ben" is found as "token".
        QTest::newRow("encoded key") << QByteArray("to%6Ben=1") << "token" << true << "1";
        QTest::newRow("utf8") << QByteArray("q=%C3%B1") << "q" << true << QString::fromUtf8("ñ");
        QTest::newRow("empty pairs") << QByteArray("&&q=1&") << "q" << true << "1";
    }
    void queryValues()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, key);
        QFETCH(bool, present);
        QFETCH(QString, value);
        const auto v = queryValue(query, key);
        QCOMPARE(v.has_value(), present);
        // An absent key yields an empty optional, which must not be dereferenced.
        if (present)
            QCOMPARE(*v, value);
    }

    void filePathIsDecodedOnce()
    {
        // The player's address carries the path as one encoded URI component.
        const QByteArray once = QUrl::toPercentEncoding("/home/u/Documents/iptv_downloads/My_Film_1.mp4");
        QCOMPARE(*filePathParameter("path=" + once), QString("/home/u/Documents/iptv_downloads/My_Film_1.mp4"));
        // %25 is "%", so one decoding turns %252e into the literal text %2e. A second would
        // produce "../x", a path that climbs out of its folder.
        QCOMPARE(*filePathParameter("path=%252e%252e%252fx"), QString("%2e%2e%2fx"));
        // A name that itself contains "%41" keeps it.
        QCOMPARE(*filePathParameter("path=" + QUrl::toPercentEncoding("/d/Film%41.mp4")), QString("/d/Film%41.mp4"));
        QCOMPARE(*filePathParameter("path=a+b"), QString("a b"));
        QVERIFY(!filePathParameter("token=1").has_value());
        // An empty path is still a value; only a missing parameter gives no value. QCOMPARE treats
        // a null and an empty QString as equal.
        QCOMPARE(*filePathParameter("path="), QString());
    }

    void tokens()
    {
        QVERIFY(tokenMatches("abcdef", "abcdef"));
        QVERIFY(!tokenMatches("abcdeg", "abcdef"));
        // Neither a shorter prefix of the token nor the token with a letter added may match.
        QVERIFY(!tokenMatches("abcde", "abcdef"));
        QVERIFY(!tokenMatches("abcdefg", "abcdef"));
        QVERIFY(!tokenMatches("", "abcdef"));
        QVERIFY(!tokenMatches("", "")); // a stopped proxy has no token: nothing matches
    }

    void folders()
    {
        QVERIFY(isInsideFolder("/a/downloads/x.mp4", "/a/downloads"));
        QVERIFY(isInsideFolder("/a/downloads/sub/x.mp4", "/a/downloads/"));
        // A bare prefix test would accept this path, since "/a/downloads-old" starts with
        // "/a/downloads"; the match has to end at a folder boundary.
        QVERIFY(!isInsideFolder("/a/downloads-old/x.mp4", "/a/downloads"));
        QVERIFY(!isInsideFolder("/a/downloads", "/a/downloads"));
        QVERIFY(!isInsideFolder("/a/x.mp4", "/a/downloads"));
        // Every string starts with an empty one, so an unset folder must be refused explicitly.
        QVERIFY(!isInsideFolder("/a/downloads/x.mp4", ""));
    }

    void contentTypes()
    {
        QCOMPARE(contentTypeFor("/d/a.mp4"), QByteArray("video/mp4"));
        QCOMPARE(contentTypeFor("/d/a.mkv"), QByteArray("video/MP2T"));
        QCOMPARE(contentTypeFor("/d/a.ts"), QByteArray("video/MP2T"));
        // The extension is compared by case: ".MP4" gets the MPEG-TS type like the other names
        // here, not video/mp4.
        QCOMPARE(contentTypeFor("/d/a.MP4"), QByteArray("video/MP2T"));
    }
};

QTEST_GUILESS_MAIN(TestIptvProxyRequest)
#include "tst_iptv_proxy_request.moc"
