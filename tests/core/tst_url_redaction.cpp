#include "core/url_redaction.h"

#include <QtTest>

class TestUrlRedaction : public QObject
{
    Q_OBJECT
private slots:
    void redactUrl_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::newRow("userinfo") << "http://bob:hunter2@h.tv/live.m3u8" << "hunter2" << "h.tv/live.m3u8";
        QTest::newRow("xtream live") << "http://h.tv:8080/live/bob/hunter2/123.ts" << "hunter2" << "/live/***/***/123.ts";
        QTest::newRow("xtream movie") << "http://h.tv/movie/bob/hunter2/9.mkv" << "bob" << "9.mkv";
        QTest::newRow("xtream bare") << "http://h.tv/bob/hunter2/123" << "hunter2" << "/***/***/123";
        QTest::newRow("token query") << "https://cdn.tv/p.m3u8?token=abc.def.ghi&lang=es" << "abc.def.ghi" << "lang=es";
        QTest::newRow("password query") << "http://h/get.php?username=bob&password=hunter2&type=m3u" << "hunter2" << "type=m3u";
    }
    void redactUrl()
    {
        QFETCH(QString, in);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        const QString out = UrlRedaction::redactUrl(in);
        QVERIFY2(!out.contains(secret), qPrintable(out));
        QVERIFY2(out.contains(kept), qPrintable(out));
    }
    void plainUrlsAndTextUnchanged()
    {
        QCOMPARE(UrlRedaction::redactUrl("https://www.tdtchannels.com/lists/tv.m3u"), QString("https://www.tdtchannels.com/lists/tv.m3u"));
        QCOMPARE(UrlRedaction::redactUrl("not a url"), QString("not a url"));
        const QString text = "Failed http://bob:pw@h/x and http://h/live/u/secretpw/1.ts now";
        const QString out = UrlRedaction::redactText(text);
        QVERIFY(!out.contains("secretpw"));
        QVERIFY(!out.contains(":pw@"));
        QVERIFY(out.startsWith("Failed ") && out.endsWith(" now"));
    }
};

QTEST_GUILESS_MAIN(TestUrlRedaction)
#include "tst_url_redaction.moc"
