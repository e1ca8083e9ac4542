// Outside texts cut to a bound in UTF-16 units, never inside a character: from UTF-8 bytes
// (valid or not) and from decoded text.
#include "core/outside_text_bounds.h"

#include <QtTest>

class TestOutsideTextBounds : public QObject
{
    Q_OBJECT
private slots:
    void utf8_data()
    {
        // The bound counts UTF-16 units while the result counts bytes: two é are 2 units but 4
        // bytes, one euro sign is 1 unit but 3 bytes.
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<int>("keptBytes");
        QTest::newRow("shorter") << QByteArray("abc") << 4 << 3;
        QTest::newRow("ASCII cut") << QByteArray("abcdef") << 4 << 4;
        QTest::newRow("two-byte characters") << QByteArray("\xc3\xa9\xc3\xa9\xc3\xa9") << 2 << 4;
        QTest::newRow("three-byte characters") << QByteArray("\xe2\x82\xac\xe2\x82\xac") << 1 << 3;
        // The letter takes 1 of the 2 units and the four-byte character needs a surrogate pair, 2
        // more, so only the letter's single byte is kept.
        QTest::newRow("pair does not fit the last unit") << QByteArray("a\xf0\x9f\x93\xba") << 2 << 1;
        // Here 1 + 2 units fill the bound of 3, which keeps 1 + 4 bytes. The literal is split
        // because "b" would otherwise be read as another hex digit of the escape before it.
        QTest::newRow("pair fits") << QByteArray("a\xf0\x9f\x93\xba" "b") << 3 << 5;
        QTest::newRow("lone continuation bytes count one each") << QByteArray("\x80\x80\x80\x80") << 2 << 2;
        // The broken sequence has no valid third byte, so its lead and the stray byte after it
        // count one unit each and use up the bound of 2.
        QTest::newRow("sequence cut short counts its lead alone") << QByteArray("\xe2\x82" "abc") << 2 << 2;
        QTest::newRow("overlong lead counts alone") << QByteArray("\xc0\xaf\xc0\xaf") << 3 << 3;
        QTest::newRow("nothing") << QByteArray("abc") << 0 << 0;
    }
    void utf8()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(int, maxChars);
        QFETCH(int, keptBytes);
        QCOMPARE(OutsideText::utf8PrefixBytes(utf8.constData(), utf8.size(), maxChars), keptBytes);
        // What is kept decodes to no more than the bound, and the QByteArray form agrees.
        QVERIFY(QString::fromUtf8(utf8.left(keptBytes)).size() <= maxChars);
        QCOMPARE(OutsideText::cutUtf8(utf8, maxChars), utf8.left(keptBytes));
        // The std::string form cuts in place, so it works on a copy and must end with the same
        // bytes.
        std::string s = utf8.toStdString();
        OutsideText::cutUtf8(s, maxChars);
        QCOMPARE(QByteArray::fromStdString(s), utf8.left(keptBytes));
    }

    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("kept");
        // One character outside the basic plane, two units long in a QString.
        const QString pair = QString::fromUtf8("\U0001F4FA");
        QTest::newRow("shorter") << QStringLiteral("abc") << 4 << QStringLiteral("abc");
        QTest::newRow("cut") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
        // The text has 5 units and the bound of 4 falls between the halves of the pair, so the
        // whole pair goes and 3 units remain.
        QTest::newRow("pair across the bound") << QStringLiteral("abc") + pair << 4 << QStringLiteral("abc");
        QTest::newRow("pair inside") << QStringLiteral("ab") + pair + QStringLiteral("c") << 4 << QStringLiteral("ab") + pair;
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(int, maxChars);
        QTEST(OutsideText::cut(text, maxChars), "kept");
        // Going through UTF-8 must give the same cut. The temporary byte array lives until the
        // call is over, so the pointer into it stays valid.
        QTEST(OutsideText::fromUtf8(text.toUtf8().constData(), text.toUtf8().size(), maxChars), "kept");
    }

    void bounds()
    {
        QCOMPARE(OutsideText::line(QString(100000, QLatin1Char('x'))).size(), 4096);
        QCOMPARE(OutsideText::description(QString(100000, QLatin1Char('x'))).size(), 65536);
        // What a reader keeps before its precise cut always holds the bound's worth of text.
        const QByteArray euros = QString(5000, QChar(0x20ac)).toUtf8();
        // Each euro sign takes 3 bytes, so 4096 of them need 12288 of the 15000 available. A
        // character split at the end of the kept bytes does no harm as long as 4096 whole ones
        // come before it.
        const QByteArray kept = euros.left(OutsideText::utf8BytesEnoughFor(4096));
        QCOMPARE(OutsideText::fromUtf8(kept.constData(), kept.size(), 4096), QString(4096, QChar(0x20ac)));
    }
};

QTEST_GUILESS_MAIN(TestOutsideTextBounds)
#include "tst_outside_text_bounds.moc"
