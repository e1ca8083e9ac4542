// Reading AirPlay property lists: the tokenizer's quirks, kinds, hostile nesting; binary replies
// read by our own reader, against what libplist and the npm writers (bplist-creator, plist) make
// and against hand-built hostile lists; and the advertised feature mask.
#include "../common/binary_plist_builder.h"
#include "../common/fake_airplay_receiver.h"
#include "cast/protocols/airplay/airplay_features.h"
#include "cast/protocols/airplay/plist_codec.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {
// Puts the given elements into a complete document with a dictionary as its root. Nothing is
// escaped or checked, so a test can pass entities or unbalanced tags on purpose.
QString wrap(const QString &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
           + inner + "\n</dict>\n</plist>\n";
}

// What a binary list read as before: libplist turned it into XML for the XML reader.
QVariantMap throughLibplistXml(const QByteArray &binary)
{
    // Starts as null because that is how a failed read is recognised below.
    plist_t root = nullptr;
    plist_from_bin(binary.constData(), uint32_t(binary.size()), &root);
    if (!root)
        return {};
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // The tree can go as soon as the XML has been written, since the text has a buffer of its own.
    // That buffer is freed only after fromUtf8() has copied it.
    plist_free(root);
    const QString text = QString::fromUtf8(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return PlistCodec::parseXmlPlist(text);
}

// The message of the PlistUnreadable a reply raises; empty when it reads.
QString unreadable(const QByteArray &bytes)
{
    // Only PlistUnreadable is caught. Another kind of exception leaves the function and fails the
    // test, so a wrong error type cannot pass for a good message.
    try {
        PlistCodec::parseReply(bytes);
    } catch (const PlistUnreadable &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Dictionaries nested `levels` deep below the root, the innermost holding true.
QByteArray nestedDicts(int levels)
{
    BinaryPlistBuilder b;
    const int key = b.string("k");
    int inner = b.boolean(true);
    // Builds from the inside out, because an object needs the numbers of its members. For two
    // levels the loop makes {k: true} and then {k: {k: true}}, and the root goes around that. All
    // the dictionaries share one key object.
    for (int i = 0; i < levels; ++i)
        inner = b.dict({key}, {inner});
    return b.build(b.dict({key}, {inner}));
}
} // namespace

// Tests the reader in layers. parseXmlPlist() and parseReply() turn bytes into a map, with
// unreadable binary input raising PlistUnreadable; parseServerInfo() and parsePlaybackInfo() then
// pick typed members out of the map and raise PlistFormatError on a wrong kind. Binary reading is
// compared with three outside references: the fake receiver's encoder, libplist and two npm
// writers. The hostile lists check that each limit ends in its own message. The tests share no
// state.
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
        // A date gives no token, so "when" is followed by the key "name", which is taken as its
        // value and yields nothing. The string "x" then stands without a key and is passed over,
        // and reading is in step again at "ok".
        QTest::newRow("a date shifts the next key into the value")
            << wrap("<key>when</key><date>2020-01-01T00:00:00Z</date><key>name</key><string>x</string><key>ok</key><true/>")
            << QVariantMap{{"when", QVariant()}, {"ok", true}};
        // A number that cannot be read becomes zero and is not an error. An integer element has to
        // be whole: 12.5 gives 0, not 12.
        QTest::newRow("unreadable numbers") << wrap("<key>r</key><real>abc</real><key>i</key><integer>12.5</integer>")
                                            << QVariantMap{{"r", 0.0}, {"i", qint64(0)}};
        // The empty string tag yields no value, so "s" takes the key "b" and the true after it is
        // lost. That is why "b" is missing from the expected map while "c" is there.
        QTest::newRow("booleans with blanks; a self-closing string loses the next pair")
            << wrap("<key>a</key><false /><key>s</key><string/><key>b</key><true/><key>c</key><true/>")
            << QVariantMap{{"a", false}, {"s", QVariant()}, {"c", true}};
        QTest::newRow("later key replaces") << wrap("<key>k</key><integer>1</integer><key>k</key><integer>2</integer>")
                                            << QVariantMap{{"k", qint64(2)}};
        QTest::newRow("entities stay as written") << wrap("<key>t</key><string>a&amp;b</string>")
                                                  << QVariantMap{{"t", "a&amp;b"}};
        // The ranges hold doubles although the XML below writes "0" and "6": the element name
        // decides the type, not the look of the number.
        const QVariantMap range0{{"start", 0.0}, {"duration", 5.5}};
        const QVariantMap range1{{"start", 6.0}, {"duration", 1.0}};
        QTest::newRow("dicts nested in arrays")
            << wrap("<key>loadedTimeRanges</key><array><dict><key>start</key><real>0</real><key>duration</key><real>5.5</real>"
                    "</dict><dict><key>start</key><real>6</real><key>duration</key><real>1</real></dict></array>"
                    "<key>inner</key><dict><key>d</key><dict><key>x</key><true/></dict></dict><key>rate</key><real>1</real>")
            << QVariantMap{{"loadedTimeRanges", QVariantList{range0, range1}},
                           {"inner", QVariantMap{{"d", QVariantMap{{"x", true}}}}},
                           {"rate", 1.0}};
        // Two dictionaries are opened after the root tag is counted, but wrap() closes only one.
        // The key "a" stays, without a value.
        QTest::newRow("an unclosed dict is skipped")
            << wrap("<key>a</key><dict><key>b</key><integer>1</integer>") << QVariantMap{{"a", QVariant()}};
    }

    void tokenizerQuirks()
    {
        QFETCH(QString, text);
        QFETCH(QVariantMap, expected);
        QCOMPARE(PlistCodec::parseXmlPlist(text), expected);
    }

    // Missing members take defaults, an empty text or 0.0, while a member of the wrong kind raises
    // PlistFormatError. A whole number is accepted where a double is expected, as with the
    // duration of 60.
    void kindsOfKnownMembers()
    {
        const ServerInfo info = PlistCodec::parseServerInfo(PlistCodec::parseXmlPlist(
            wrap("<key>deviceid</key><string>AA:BB</string><key>features</key><integer>1234</integer>")));
        QCOMPARE(info.deviceId, QStringLiteral("AA:BB"));
        QCOMPARE(info.features, qint64(1234));
        QCOMPARE(info.model, QString());
        // A receiver's texts are cut where they are read.
        const QString huge(100000, QLatin1Char('m'));
        // Each text is 100,000 characters long and has to come out as exactly its first 4096, so a
        // receiver cannot make the app keep texts of any size it likes.
        const ServerInfo longTexts = PlistCodec::parseServerInfo(PlistCodec::parseXmlPlist(
            wrap("<key>deviceid</key><string>" + huge + "</string><key>model</key><string>" + huge + "</string>")));
        QCOMPARE(longTexts.deviceId, QString(4096, QLatin1Char('m')));
        QCOMPARE(longTexts.model, QString(4096, QLatin1Char('m')));
        // The text is all digits and still refused: a string is never converted to a number.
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

    // Encodes one map both ways and expects parseReply() to choose the right reader by itself and
    // to give equal results.
    void binaryReadsLikeXml()
    {
        const QVariantMap map{{"duration", 12.5}, {"position", 3.0}, {"rate", 1.0}, {"readyToPlay", true},
                              {"loadedTimeRanges", QVariantList{QVariantMap{{"start", 0.5}}}}};
        const QByteArray xml = FakeAirPlayReceiver::encode(map, FakeAirPlayReceiver::Format::xml);
        const QByteArray binary = FakeAirPlayReceiver::encode(map, FakeAirPlayReceiver::Format::binary);
        QVERIFY(binary.startsWith("bplist00"));
        QCOMPARE(PlistCodec::parseReply(binary), PlistCodec::parseReply(xml));
        QCOMPARE(PlistCodec::parseReply(binary).value("duration"), QVariant(12.5));
        // Cut short, a binary list does not read (or reads as nothing), never past its end.
        for (int cut = 0; cut < binary.size(); ++cut) {
            // Copies exactly the bytes of this cut, so nothing of the full list lies behind them.
            // Each length from 0 to one short of the whole is tried, and either outcome is
            // allowed: an error or an empty map, but never part of the values.
            const QByteArray part(binary.constData(), cut);
            if (unreadable(part).isEmpty())
                QCOMPARE(PlistCodec::parseReply(part), QVariantMap());
        }
        // Here the cut falls inside the 32-byte trailer while the header is still whole. This has
        // to be an error and must not pass for an empty reply.
        QVERIFY_THROWS_EXCEPTION(PlistUnreadable, PlistCodec::parseReply(binary.left(binary.size() - 5)));
    }

    // The second column says whether the detour through libplist's XML gives the same map. It is
    // false where the XML form itself loses values.
    void binaryReadsAsThroughLibplist_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("sameThroughXml");
        QTest::newRow("playback info")
            << QVariantMap{{"duration", 5400.25}, {"position", 12.0}, {"rate", 1.0}, {"readyToPlay", true},
                           {"playbackBufferEmpty", false}, {"playbackLikelyToKeepUp", true},
                           {"loadedTimeRanges", QVariantList{QVariantMap{{"start", 0.0}, {"duration", 30.5}}}},
                           {"seekableTimeRanges", QVariantList{QVariantMap{{"start", 0.0}, {"duration", 5400.25}}}}}
            << true;
        QTest::newRow("server info") << QVariantMap{{"deviceid", "58:55:CA:1A:2B:3C"}, {"features", qint64(0x5A7FFFF7)},
                                                    {"model", "AppleTV3,2"}, {"protovers", "1.0"}, {"srcvers", "120.2"}}
                                     << true;
        // The values are chosen near the top of each width: 200 needs the full byte, 60000 the
        // full two bytes and 4000000000 the full four. Read as signed numbers of those widths they
        // would turn negative, so this row catches a wrong sign extension.
        QTest::newRow("integers of every width")
            << QVariantMap{{"zero", qint64(0)}, {"byte", qint64(200)}, {"short", qint64(60000)}, {"int", qint64(4000000000)},
                           {"long", qint64(1) << 40}, {"largest", std::numeric_limits<qint64>::max()}}
            << true;
        // Text that is not ASCII is stored as UTF-16 in binary lists, so this row takes a
        // different path through the reader than the plain names do.
        QTest::newRow("text beyond ASCII, nesting")
            << QVariantMap{{"name", QString::fromUtf8("Salón · 居間")}, {"empty", ""},
                           {"deep", QVariantMap{{"a", QVariantList{QVariantList{true, 2.5}}}}}}
            << true;
        // Through XML an empty container was a self-closing tag, which took the next key as its value.
        QTest::newRow("empty containers") << QVariantMap{{"a", QVariantMap()}, {"b", QVariantList()}, {"c", true}} << false;
    }

    void binaryReadsAsThroughLibplist()
    {
        QFETCH(QVariantMap, map);
        QFETCH(bool, sameThroughXml);
        const QByteArray binary = FakeAirPlayReceiver::encode(map, FakeAirPlayReceiver::Format::binary);
        // Compared with the source map in every row. The comparison with libplist is an extra
        // check for the rows where XML can carry all the values.
        QCOMPARE(PlistCodec::parseReply(binary), map);
        if (sameThroughXml)
            QCOMPARE(PlistCodec::parseReply(binary), throughLibplistXml(binary));
    }

    void valuesWithoutAnXmlToken()
    {
        // Data and dates have no value: under a key an invalid value, in an array nothing. (Through
        // XML the next key became the value and the pair after it was lost.)
        BinaryPlistBuilder b;
        // These objects are written by hand as a marker byte and its content, as the builder is
        // used here only for the kinds that have a value.
        const int date = b.add(QByteArray("\x33", 1) + BinaryPlistBuilder::bigEndian(0, 8));
        // The literal is in two pieces because a, b and c are hexadecimal digits: in one piece
        // they would be read as part of the \x43 escape. The low half of the marker, 3, is the
        // number of data bytes.
        const int data = b.add(QByteArray("\x43" "abc", 4));
        const int uid = b.add(QByteArray("\x80\x05", 2));
        // Made with the count-and-fill constructor, because a literal starting with a zero byte
        // would be taken as an empty string.
        const int null = b.add(QByteArray(1, '\0'));
        const int list = b.array({date, b.integer(1), data, uid, null});
        const QByteArray binary = b.build(b.dict({b.string("when"), b.string("name"), b.string("list")},
                                                 {date, b.string("x"), list}));
        // Of the five entries in the list only the integer 1 is left. "name" keeps its own value
        // "x", which shows that the date before it no longer shifts the pairs.
        QCOMPARE(PlistCodec::parseReply(binary),
                 (QVariantMap{{"when", QVariant()}, {"name", "x"}, {"list", QVariantList{qint64(1)}}}));
        // Strings keep their characters: XML entities were kept as written on the way through XML.
        BinaryPlistBuilder s;
        QCOMPARE(PlistCodec::parseReply(s.build(s.dict({s.string("t")}, {s.string("a&b<c")}))).value("t"),
                 QVariant("a&b<c"));
        // A root that is not a dictionary reads as an empty map, as in XML.
        BinaryPlistBuilder r;
        QCOMPARE(PlistCodec::parseReply(r.build(r.array({r.boolean(true)}))), QVariantMap());
    }

    // Writes the expected map as JSON, lets a Node script turn it into both formats and reads them
    // back. JavaScript does not tell 2.0 from 2, so whole numbers come back as integers, and the
    // expected map uses qint64 for them. "AA:BB" occurs three times so that the sharing of equal
    // strings is exercised.
    void peerWrittenListsRead()
    {
        // bplist-creator shares equal strings between their uses; plist writes the XML form.
        const QVariantMap expected{{"deviceid", "AA:BB"}, {"features", qint64(1) << 40}, {"rate", 1.5}, {"n", qint64(-3)},
                                   {"readyToPlay", true}, {"name", QString::fromUtf8("Español")},
                                   {"ranges", QVariantList{QVariantMap{{"start", qint64(0)}, {"duration", 4.5}},
                                                           QVariantMap{{"start", 4.5}, {"duration", qint64(2)}},
                                                           "AA:BB", "AA:BB"}}};
        QTemporaryDir dir;
        QFile json(dir.filePath("in.json"));
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument::fromVariant(expected).toJson());
        // Closing writes out what is still buffered; the script would otherwise find an incomplete
        // file.
        json.close();
        QProcess node;
        node.start("node", {QStringLiteral(VIREMO_TESTS_DIR "/peers/write_plist.js"), json.fileName(),
                            dir.filePath("out.bplist"), dir.filePath("out.xml")});
        // Also false when the node program could not be started, so a missing Node fails here and
        // not later at the output files.
        QVERIFY(node.waitForFinished(60000));
        QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
        QFile binary(dir.filePath("out.bplist")), xml(dir.filePath("out.xml"));
        QVERIFY(binary.open(QIODevice::ReadOnly) && xml.open(QIODevice::ReadOnly));
        const QByteArray bytes = binary.readAll();
        QVERIFY(bytes.startsWith("bplist00"));
        QCOMPARE(PlistCodec::parseReply(bytes), expected);
        QCOMPARE(PlistCodec::parseReply(xml.readAll()), expected);
    }

    void hostileBinaryListsFailClearly_data()
    {
        using Trailer = BinaryPlistBuilder::Trailer;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString deep = QStringLiteral("binary property list is nested deeper than 64 levels");
        QTest::newRow("nested 30,000 deep (210 KB)") << HostilePlists::deepNesting(30000) << deep;
        // One level more than the deepest list that nestingAtTheLimitReads() accepts, so together
        // they fix the limit at exactly 64.
        QTest::newRow("nested 65 deep") << nestedDicts(65) << deep;
        QTest::newRow("a shared chain, each link read once, 200 deep") << HostilePlists::sharedChain(200) << deep;
        // Few objects that refer to each other many times over. The file is tiny, so the limit has
        // to count the values after expansion and not the bytes or the objects. The limit of
        // 1048576 is 2^20.
        QTest::newRow("2^30 values in 170 bytes") << HostilePlists::referenceBomb(30)
                                                  << "binary property list expands to more than 1048576 values";
        QTest::newRow("a dictionary holding itself") << HostilePlists::cycle() << "binary property list refers to itself";
        // With references of four bytes, 2^62 entries would need 2^64 bytes, which wraps to 0 in
        // 64-bit arithmetic. A bounds check that multiplies first would let this through.
        QTest::newRow("an array claiming 2^62 entries") << HostilePlists::hugeCount(quint64(1) << 62)
                                                        << "binary property list has an object running past its end";
        // A count that is small enough to look believable but still larger than what the file
        // holds, so a plain upper limit on counts would not catch it.
        QTest::newRow("an array claiming 1,000 of 2 entries") << HostilePlists::hugeCount(1000)
                                                           << "binary property list has an object running past its end";
        // The count has to be refused before anything is allocated or multiplied by it.
        QTest::newRow("2^40 objects") << HostilePlists::small(Trailer{.objects = qint64(1) << 40})
                                      << "binary property list has more than 65536 objects";
        QTest::newRow("no objects") << HostilePlists::small(Trailer{.objects = 0}) << "binary property list has no root object";
        QTest::newRow("root past the objects") << HostilePlists::small(Trailer{.top = 99})
                                               << "binary property list has no root object";
        QTest::newRow("offset table past the end") << HostilePlists::small(Trailer{.tableOffset = qint64(1) << 60})
                                                   << "binary property list has its offset table out of range";
        QTest::newRow("offset table inside the header") << HostilePlists::small(Trailer{.tableOffset = 3})
                                                        << "binary property list has its offset table out of range";
        QTest::newRow("offsets of 9 bytes") << HostilePlists::small(Trailer{.offsetSize = 9})
                                            << "binary property list has a bad trailer";
        QTest::newRow("references of 0 bytes") << HostilePlists::small(Trailer{.refSize = 0})
                                               << "binary property list has a bad trailer";
        // Only the common beginning of the messages is expected. With five bytes gone the trailer
        // is read from shifted positions, and which check then fails first is not fixed.
        QTest::newRow("trailer cut short") << HostilePlists::small().chopped(5) << QString("binary property list");
        QTest::newRow("header and trailer only") << QByteArray("bplist00") + QByteArray(32, '\0')
                                                 << "binary property list is cut short";

        BinaryPlistBuilder ref;
        // The array names object 999, and the list has only a handful.
        QTest::newRow("a reference to a missing object")
            << ref.build(HostilePlists::rootWith(ref, ref.array({ref.boolean(true), 999})))
            << "binary property list refers to a missing object";
        BinaryPlistBuilder intoTable;
        const QByteArray table = intoTable.build(HostilePlists::rootWith(intoTable, intoTable.real(2.0)));
        // The last eight bytes of a binary list hold the position of the offset table, most
        // significant byte first.
        QByteArray pointsIntoTable = table;
        // The first offset entry (the real) pointing at the offset table itself.
        const qsizetype tableAt = qsizetype(qFromBigEndian<quint64>(table.constData() + table.size() - 8));
        // Replaces four bytes with four bytes, so the length of the file and the trailer stay
        // correct and the bad offset is the only thing wrong.
        pointsIntoTable.replace(tableAt, 4, BinaryPlistBuilder::bigEndian(quint64(tableAt), 4));
        QTest::newRow("an object inside the offset table") << pointsIntoTable
                                                           << "binary property list names an object outside the file";
        BinaryPlistBuilder key;
        QTest::newRow("a key that is not a string") << key.build(key.dict({key.integer(1)}, {key.boolean(true)}))
                                                    << "binary property list has a key that is not a string";
        BinaryPlistBuilder text;
        // The string claims 1,000,000 characters, but only the two bytes "ab" follow its length.
        QTest::newRow("a string running past the objects")
            << text.build(HostilePlists::rootWith(text, text.add(BinaryPlistBuilder::sized(0x60, 1000000) + "ab")))
            << "binary property list has an object running past its end";
        BinaryPlistBuilder wide;
        // The low half of an integer's marker is a power of two: 5 means 2^5 = 32 bytes, far more
        // than a 64-bit value can hold.
        QTest::newRow("an integer of 32 bytes") << wide.build(HostilePlists::rootWith(wide, wide.add(QByteArray("\x15", 1) + QByteArray(32, '\1'))))
                                                << "binary property list has a bad integer";
        BinaryPlistBuilder length;
        // The marker says that the array's length follows as an integer object, but what follows
        // is a real number.
        QTest::newRow("a length that is not an integer")
            << length.build(HostilePlists::rootWith(length, length.add(QByteArray("\xAF\x23", 2) + QByteArray(8, '\0'))))
            << "binary property list has a bad length";
    }

    // Compares only the beginning of the message, so that a row can leave the rest open.
    void hostileBinaryListsFailClearly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // Read through a copy with nothing after it, so a read past the end shows under ASan.
        const QByteArray exact(bytes.constData(), bytes.size());
        const QString message = unreadable(exact);
        QVERIFY2(message.startsWith(error), qPrintable(message));
        // Every shorter cut of it fails or reads too, never past its end.
        for (qsizetype cut = exact.size() - 1; cut >= 0 && cut >= exact.size() - 300; --cut)
            unreadable(QByteArray(exact.constData(), cut));
    }

    void nestingAtTheLimitReads()
    {
        // 64 dictionaries below the root read whole, as in XML; one more fails.
        QVariant level = PlistCodec::parseReply(nestedDicts(64)).value("k");
        // Counts dictionaries on the way down. The root is not counted, because its "k" was
        // already taken before the loop.
        int depth = 0;
        while (level.typeId() == QMetaType::QVariantMap) {
            level = level.toMap().value("k");
            ++depth;
        }
        // Reaching 64 and then finding true shows that nothing was cut off on the way down.
        QCOMPARE(depth, PlistCodec::kMaxNesting);
        QCOMPARE(level, QVariant(true));
        QVERIFY(!unreadable(nestedDicts(PlistCodec::kMaxNesting + 1)).isEmpty());
        // A value shared by many containers is read once and shared, not copied.
        const QVariantMap shared = PlistCodec::parseReply(HostilePlists::referenceBomb(18));
        // 2^18 is 262144, below the limit of 1048576, so this list has to read where the one with
        // 2^30 values fails.
        QVERIFY(shared.contains("k"));
    }

    // The XML reader handles excess depth differently from the binary one: it drops the part that
    // is too deep and keeps going, where the binary reader gives up on the whole list.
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
        // The reader has to find the end of the part it skipped, or this key after 200 closing
        // tags would be lost.
        QCOMPARE(map.value("after"), QVariant(true));
        QVariant level = map.value("deep");
        int depth = 0;
        while (level.typeId() == QMetaType::QVariantMap) {
            level = level.toMap().value("k");
            ++depth;
        }
        // Of the 200 levels exactly 64 are left; under the last of them the key has no dictionary
        // any more, which ends the loop.
        QCOMPARE(depth, PlistCodec::kMaxNesting);

        // A megabyte of openers without closes, and of unclosed value tags, is read at all.
        const QString openers = wrap(QString("<dict><array><key><string>").repeated(40000));
        // The input is 40,000 times 26 characters, with only the tags of wrap() to close anything.
        // A reader that searched to the end again for every opener would need quadratic time, and
        // one that recursed without a limit would run out of stack.
        QCOMPARE(PlistCodec::parseXmlPlist(openers), QVariantMap());
        // The second opener of each pair has no closing bracket of its own, which makes about
        // 840,000 characters in which looking for the root tag is the costly part.
        const QString plists = QString("<plist><plist ").repeated(60000) + "> <dict></dict></plist>";
        QCOMPARE(PlistCodec::parseXmlPlist(plists), QVariantMap());
    }

    // The text holds the low 32 bits first and the high 32 bits after the comma. "0x281,0x20000"
    // is therefore 0x20000 shifted up by 32 bits plus 0x281, which gives 0x2000000000281.
    void featureMask_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint64>("mask");
        QTest::addColumn<QString>("described");
        QTest::newRow("two halves") << "0x281,0x20000" << quint64(0x2000000000281ull)
                                    << "AirPlayFeatures(0x2000000000281, video=true, audio=true, screen=true, hap=false)";
        QTest::newRow("low half only, upper-case prefix") << "0X5A7FFFF7" << quint64(0x5A7FFFF7ull)
                                                          << "AirPlayFeatures(0x5a7ffff7, video=true, audio=true, screen=true, hap=false)";
        // 0x10000 is bit 16 of the high half and so bit 48 of the mask. Blanks around each half
        // are ignored.
        QTest::newRow("pairing bit 48, blanks") << " 0x0 , 0x10000 " << quint64(1ull << 48)
                                                << "AirPlayFeatures(0x1000000000000, video=false, audio=false, screen=false, hap=true)";
        // An empty low half counts as zero, and the high half still applies: bit 14 becomes bit
        // 46. The "hap" flag is set by this bit as well as by bit 48.
        QTest::newRow("empty low half") << ",0x4000" << quint64(1ull << 46)
                                        << "AirPlayFeatures(0x400000000000, video=false, audio=false, screen=false, hap=true)";
        QTest::newRow("not hexadecimal") << "xyz" << quint64(0) << "AirPlayFeatures(0x0, video=false, audio=false, screen=false, hap=false)";
        // One unreadable half discards the whole mask, including the valid 0x1 before the comma.
        // This differs from an empty half.
        QTest::newRow("bad high half") << "0x1,zz" << quint64(0) << "AirPlayFeatures(0x0, video=false, audio=false, screen=false, hap=false)";
        QTest::newRow("empty") << "" << quint64(0) << "AirPlayFeatures(0x0, video=false, audio=false, screen=false, hap=false)";
    }

    // Checks the number and the description separately, so a row shows whether the parsing or the
    // reading of the flags went wrong. The description prints the mask in lower case without
    // leading zeros, whatever the input looked like.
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
