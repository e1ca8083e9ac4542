// Reading AirPlay property lists: the tokenizer's quirks, kinds, binary replies through libplist,
// hostile nesting; and the advertised feature mask.
#include "../common/fake_airplay_receiver.h"
#include "cast/protocols/airplay/airplay_features.h"
#include "cast/protocols/airplay/plist_codec.h"

#include <QtTest>

namespace {
QString wrap(const QString &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
           + inner + "\n</dict>\n</plist>\n";
}
} // namespace

class TstPlistCodec : public QObject
{
    Q_OBJECT
private slots:
    void tokenizerQuirks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("declaration and doctype")
            << wrap("<key>model</key><string>AppleTV3,2</string><key>n</key><integer>7</integer>")
            << QVariantMap{{"model", "AppleTV3,2"}, {"n", qint64(7)}};
        QTest::newRow("root array") << "<plist version=\"1.0\"><array><string>a</string></array></plist>" << QVariantMap{};
        QTest::newRow("empty") << "" << QVariantMap{};
        QTest::newRow("a date shifts the next key into the value")
            << wrap("<key>when</key><date>2020-01-01T00:00:00Z</date><key>name</key><string>x</string><key>ok</key><true/>")
            << QVariantMap{{"when", QVariant()}, {"ok", true}};
        QTest::newRow("unreadable numbers") << wrap("<key>r</key><real>abc</real><key>i</key><integer>12.5</integer>")
                                            << QVariantMap{{"r", 0.0}, {"i", qint64(0)}};
        QTest::newRow("booleans with blanks; a self-closing string loses the next pair")
            << wrap("<key>a</key><false /><key>s</key><string/><key>b</key><true/><key>c</key><true/>")
            << QVariantMap{{"a", false}, {"s", QVariant()}, {"c", true}};
        QTest::newRow("later key replaces") << wrap("<key>k</key><integer>1</integer><key>k</key><integer>2</integer>")
                                            << QVariantMap{{"k", qint64(2)}};
        QTest::newRow("entities stay as written") << wrap("<key>t</key><string>a&amp;b</string>")
                                                  << QVariantMap{{"t", "a&amp;b"}};
        const QVariantMap range0{{"start", 0.0}, {"duration", 5.5}};
        const QVariantMap range1{{"start", 6.0}, {"duration", 1.0}};
        QTest::newRow("dicts nested in arrays")
            << wrap("<key>loadedTimeRanges</key><array><dict><key>start</key><real>0</real><key>duration</key><real>5.5</real>"
                    "</dict><dict><key>start</key><real>6</real><key>duration</key><real>1</real></dict></array>"
                    "<key>inner</key><dict><key>d</key><dict><key>x</key><true/></dict></dict><key>rate</key><real>1</real>")
            << QVariantMap{{"loadedTimeRanges", QVariantList{range0, range1}},
                           {"inner", QVariantMap{{"d", QVariantMap{{"x", true}}}}},
                           {"rate", 1.0}};
        QTest::newRow("an unclosed dict is skipped")
            << wrap("<key>a</key><dict><key>b</key><integer>1</integer>") << QVariantMap{{"a", QVariant()}};
    }

    void tokenizerQuirks()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, expected);
        QCOMPARE(PlistCodec::parseXmlPlist(text), expected);
    }

    void kindsOfKnownMembers()
    {
        const ServerInfo info = PlistCodec::parseServerInfo(PlistCodec::parseXmlPlist(
            wrap("<key>deviceid</key><string>AA:BB</string><key>features</key><integer>1234</integer>")));
        QCOMPARE(info.deviceId, QStringLiteral("AA:BB"));
        QCOMPARE(info.features, qint64(1234));
        QCOMPARE(info.model, QString());
        QVERIFY_THROWS_EXCEPTION(PlistFormatError, PlistCodec::parseServerInfo(PlistCodec::parseXmlPlist(
                                                       wrap("<key>features</key><string>1234</string>"))));

        const PlaybackInfo p = PlistCodec::parsePlaybackInfo(PlistCodec::parseXmlPlist(
            wrap("<key>duration</key><integer>60</integer><key>position</key><real>1.25</real><key>readyToPlay</key><true/>")));
        QCOMPARE(p.duration, 60.0);
        QCOMPARE(p.position, 1.25);
        QCOMPARE(p.rate, 0.0);
        QVERIFY(p.readyToPlay);
        QVERIFY_THROWS_EXCEPTION(PlistFormatError, PlistCodec::parsePlaybackInfo(PlistCodec::parseXmlPlist(
                                                       wrap("<key>playbackBufferEmpty</key><string>no</string>"))));
    }

    void binaryReadsLikeXml()
    {
        const QVariantMap map{{"duration", 12.5}, {"position", 3.0}, {"rate", 1.0}, {"readyToPlay", true},
                              {"loadedTimeRanges", QVariantList{QVariantMap{{"start", 0.5}}}}};
        const QByteArray xml = FakeAirPlayReceiver::encode(map, FakeAirPlayReceiver::Format::xml);
        const QByteArray binary = FakeAirPlayReceiver::encode(map, FakeAirPlayReceiver::Format::binary);
        QVERIFY(binary.startsWith("bplist00"));
        QCOMPARE(PlistCodec::parseReply(binary), PlistCodec::parseReply(xml));
        QCOMPARE(PlistCodec::parseReply(binary).value("duration"), QVariant(12.5));
        // Cut short, a binary list reads as nothing, never past its end.
        for (int cut = 0; cut < binary.size(); cut += 3)
            PlistCodec::parseReply(QByteArray(binary.constData(), cut));
        QCOMPARE(PlistCodec::parseReply(binary.left(binary.size() - 5)), QVariantMap());
    }

    void hostileNestingIsBounded()
    {
        // Deeper than the cap: the deep part reads as no value, the rest as usual.
        QString deep;
        for (int i = 0; i < 200; ++i)
            deep += "<dict><key>k</key>";
        deep += "<true/>";
        for (int i = 0; i < 200; ++i)
            deep += "</dict>";
        const QVariantMap map = PlistCodec::parseXmlPlist(wrap("<key>deep</key>" + deep + "<key>after</key><true/>"));
        QCOMPARE(map.value("after"), QVariant(true));
        QVariant level = map.value("deep");
        int depth = 0;
        while (level.typeId() == QMetaType::QVariantMap) {
            level = level.toMap().value("k");
            ++depth;
        }
        QCOMPARE(depth, PlistCodec::kMaxNesting);

        // A megabyte of openers without closes, and of unclosed value tags, is read at all.
        const QString openers = wrap(QString("<dict><array><key><string>").repeated(40000));
        QCOMPARE(PlistCodec::parseXmlPlist(openers), QVariantMap());
        const QString plists = QString("<plist><plist ").repeated(60000) + "> <dict></dict></plist>";
        QCOMPARE(PlistCodec::parseXmlPlist(plists), QVariantMap());
    }

    void featureMask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("mask");
        QTest::addColumn<QString>("described");
        QTest::newRow("two halves") << "0x281,0x20000" << quint64(0x2000000000281ull)
                                    << "AirPlayFeatures(0x2000000000281, video=true, audio=true, screen=true, hap=false)";
        QTest::newRow("low half only, upper-case prefix") << "0X5A7FFFF7" << quint64(0x5A7FFFF7ull)
                                                          << "AirPlayFeatures(0x5a7ffff7, video=true, audio=true, screen=true, hap=false)";
        QTest::newRow("pairing bit 48, blanks") << " 0x0 , 0x10000 " << quint64(1ull << 48)
                                                << "AirPlayFeatures(0x1000000000000, video=false, audio=false, screen=false, hap=true)";
        QTest::newRow("empty low half") << ",0x4000" << quint64(1ull << 46)
                                        << "AirPlayFeatures(0x400000000000, video=false, audio=false, screen=false, hap=true)";
        QTest::newRow("not hexadecimal") << "xyz" << quint64(0) << "AirPlayFeatures(0x0, video=false, audio=false, screen=false, hap=false)";
        QTest::newRow("bad high half") << "0x1,zz" << quint64(0) << "AirPlayFeatures(0x0, video=false, audio=false, screen=false, hap=false)";
        QTest::newRow("empty") << "" << quint64(0) << "AirPlayFeatures(0x0, video=false, audio=false, screen=false, hap=false)";
    }

    void featureMask()
    {
        QFETCH(QString, text);
        QFETCH(quint64, mask);
        QFETCH(QString, described);
        const AirPlayFeatures f = AirPlayFeatures::parse(text);
        QCOMPARE(quint64(f.mask), mask);
        QCOMPARE(f.toString(), described);
    }
};

QTEST_GUILESS_MAIN(TstPlistCodec)
#include "tst_plist_codec.moc"
