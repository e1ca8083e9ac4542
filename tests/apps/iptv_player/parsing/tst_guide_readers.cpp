/*
 * Checks what the XMLTV and JSON readers make of a guide: the dates, the lookup names that lead to
 * a channel key, the programmes under that key and the errors. Whole guides come from fixture
 * files, while odd or damaged input is written in the tables. Both readers hand back an EpgGuide,
 * so the same accessors serve for both, and one table of very long texts is run through each of
 * them. The JSON reader also reports an error text next to whatever it could keep.
 */
#include "apps/iptv_player/parsing/epg_guide.h"
#include "apps/iptv_player/parsing/json_guide_reader.h"
#include "apps/iptv_player/parsing/xmltv_guide_reader.h"
#include "test_helpers.h"

#include <QFile>
#include <QtTest>

namespace {
QByteArray fixture(const char *name)
{
    // The macro is joined to the path as a string literal at compile time, so the build has to
    // define it with its quotes.
    QFile f(QStringLiteral(VIREMO_TESTS_DIR "/apps/iptv_player/parsing/fixtures/") + QLatin1String(name));
    // A missing file must stop the run: an empty text is valid input for the XMLTV reader and
    // would only show up as an empty guide.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}
QDateTime utc(const char *iso) { return QDateTime::fromString(QLatin1String(iso), Qt::ISODate).toUTC(); }
QStringList titles(const QList<IptvEpgProgram> &list)
{
    QStringList out;
    for (const auto &p : list)
        out << p.title;
    return out;
}
} // namespace

class TestGuideReaders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { isolateUserDirs(); }

    void xmltvDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("utc"); // invalid: none
        // The offset is subtracted to reach UTC: 12:00 at +0100 is 11:00, and at -0330 further
        // down it is 15:30.
        QTest::newRow("plus one hour") << "20261217120000 +0100" << utc("2026-12-17T11:00:00Z");
        QTest::newRow("no zone") << "20261217120000" << utc("2026-12-17T12:00:00Z");
        QTest::newRow("plus five thirty") << "20261217120000 +0530" << utc("2026-12-17T06:30:00Z");
        QTest::newRow("minus three thirty") << "20261217120000 -0330" << utc("2026-12-17T15:30:00Z");
        // Digits, blank and zone take 14 + 1 + 5 = 20 characters. This text has 19, so its zone is
        // ignored and the time is taken as UTC.
        QTest::newRow("zone not read below 20 chars") << "20261217120000 +010" << utc("2026-12-17T12:00:00Z");
        // The sign is expected at index 15 whatever stands at index 14, so "X" does not hide the
        // +0200.
        QTest::newRow("15th char ignored") << "20261217120000X+0200" << utc("2026-12-17T10:00:00Z");
        // Taking off the hour also moves the day, the month and the year back.
        QTest::newRow("across midnight") << "20260101003000 +0100" << utc("2025-12-31T23:30:00Z");
        QTest::newRow("13 chars") << "2026121712000" << QDateTime();
        QTest::newRow("letters") << "2026121a120000" << QDateTime();
        // A zone that is long enough but malformed makes the whole date fail; it does not fall
        // back to UTC as the short one does.
        QTest::newRow("bad zone digits") << "20261217120000 +01x0" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void xmltvDates()
    {
        QFETCH(QString, text);
        // Inside this slot the fetched value hides the helper function utc().
        QFETCH(QDateTime, utc);
        const auto parsed = XmltvGuideReader::_parseXmltvDateStatic(text);
        if (!utc.isValid()) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        // QDateTime compares instants, so the equality below would hold for a UTC value too; the
        // local time spec needs its own check.
        QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
        QCOMPARE(parsed->toUTC(), utc);
    }

    void xmltvGuide()
    {
        const auto guide = XmltvGuideReader::_parseEpgStatic(fixture("guide.xml"));
        // Lookup names: display names lower-cased and trimmed; the later "Antena 3" wins.
        QCOMPARE(guide->lookupNameCount(), 3);
        QCOMPARE(guide->lookupName(0), QStringLiteral("la 1 hd"));
        QCOMPARE(guide->keyForLookupName(QStringLiteral("la 1 hd")), QStringLiteral("La1.TV"));
        // "antena 3" leads to Old.TV, while the programmes checked below lie under Antena3.TV. A
        // later channel with the same display name takes over the lookup but leaves the programme
        // lists alone.
        QCOMPARE(guide->keyForLookupName(QStringLiteral("antena 3")), QStringLiteral("Old.TV"));
        QCOMPARE(guide->keyForLookupName(QStringLiteral("cuatro")), QStringLiteral("Cuatro.TV"));
        QCOMPARE(guide->keyForLookupName(QStringLiteral("not read")), QString());

        // Programme keys in order of first use; orphans kept under their channel attribute.
        QCOMPARE(guide->keyCount(), 4);
        QCOMPARE(guide->key(0), QStringLiteral("La1.TV"));
        QCOMPARE(guide->key(3), QStringLiteral("NoChannel.TV"));
        // La1.TV has two, Antena3.TV one and Cuatro.TV two, which leaves one for NoChannel.TV.
        QCOMPARE(guide->programmeCount(), 6);

        const auto la1 = guide->programsForKey(QStringLiteral("La1.TV"));
        QCOMPARE(titles(la1), QStringList({"Tom &amp; Jerry", "Informativo"})); // sorted, references kept
        // The reader fills in this default text, so a programme does not come back with an empty
        // description.
        QCOMPARE(la1[0].description, QString::fromUtf8("Sin descripción disponible."));
        QCOMPARE(la1[0].start.toUTC(), utc("2026-12-17T11:00:00Z"));
        QCOMPARE(la1[0].stop.toUTC(), utc("2026-12-17T13:00:00Z"));
        QCOMPARE(la1[0].start.timeSpec(), Qt::LocalTime);
        QCOMPARE(la1[1].description, QStringLiteral("Noticias de la tarde"));

        const auto a3 = guide->programsForKey(QStringLiteral("Antena3.TV"));
        QCOMPARE(a3.size(), 1);
        QCOMPARE(a3[0].description, QString::fromUtf8("Sin descripción disponible.")); // empty <desc></desc>
        QCOMPARE(a3[0].start.toUTC(), utc("2026-12-17T12:00:00Z"));

        // Declared const so that reading elements cannot detach the list. A detached copy would
        // have another data pointer, and the comparison of constData() at the end would fail.
        const auto cuatro = guide->programsForKey(QStringLiteral("Cuatro.TV"));
        QCOMPARE(titles(cuatro), QStringList({"Zonas", QString::fromUtf8("Mayúsculas")}));
        QCOMPARE(cuatro[0].start.toUTC(), utc("2026-12-17T06:30:00Z"));
        QCOMPARE(cuatro[0].stop.toUTC(), utc("2026-12-17T16:00:00Z"));
        QCOMPARE(cuatro[1].description, QStringLiteral("Desc"));
        // The same list object comes back on the next call.
        QCOMPARE(guide->programsForKey(QStringLiteral("Cuatro.TV")).constData(), cuatro.constData());
    }

    void xmltvOddInput_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("programmes");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("not xml") << QByteArray("hello <programme") << 0;
        // The input ends before the title is closed, so the programme is dropped and not kept with
        // a partial title.
        QTest::newRow("truncated title") << QByteArray("<programme start=\"20261217120000\" stop=\"20261217120000\" channel=\"a\"><title>T") << 0;
        // Three allowances in one row: there is no closing programme tag, the title spans two
        // lines, and the stop equals the start.
        QTest::newRow("title with newline") << QByteArray("<programme start=\"20261217120000\" stop=\"20261217120000\" channel=\"a\">\n<title>T\nU</title>") << 1;
        QTest::newRow("empty title") << QByteArray("<programme start=\"20261217120000\" stop=\"20261217120000\" channel=\"a\"><title></title>") << 0;
        QTest::newRow("empty channel") << QByteArray("<programme start=\"20261217120000\" stop=\"20261217120000\" channel=\"\"><title>T</title>") << 0;
        // Without a closing tag the next opening tag has to end the first programme; otherwise the
        // second would be swallowed.
        QTest::newRow("two back to back") << QByteArray("<programme start=\"20261217120000\" stop=\"20261217130000\" channel=\"a\"><title>T</title><desc>D</desc>"
                                                       "<programme start=\"20261217130000\" stop=\"20261217140000\" channel=\"a\"><title>U</title>") << 2;
    }
    void xmltvOddInput()
    {
        QFETCH(QByteArray, xml);
        const auto guide = XmltvGuideReader::_parseEpgStatic(xml);
        QTEST(guide->programmeCount(), "programmes");
    }

    void jsonGuide()
    {
        const JsonGuideResult r = JsonGuideReader::_parseJsonEpgStatic(fixture("guide.json"));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        const EpgGuide &g = *r.guide;
        QStringList lookups;
        for (int i = 0; i < g.lookupNameCount(); ++i)
            lookups << g.lookupName(i) + QLatin1String("->") + g.lookupKey(i);
        // Four lookup names lead to three keys. The middle channel gets two: its name trimmed and
        // lower-cased, and a cleaned form where "_" becomes a blank, ".tv" goes and double blanks
        // shrink to one. The key keeps the name exactly as written, outer blanks included. For "La
        // 1" both forms are equal, so it is listed once.
        QCOMPARE(lookups, QStringList({QStringLiteral("la 1->La 1"),
                                       QString::fromUtf8("canal_sur.tv  andalucía->  Canal_Sur.tv  Andalucía "),
                                       QString::fromUtf8("canal sur andalucía->  Canal_Sur.tv  Andalucía "),
                                       QStringLiteral("orden->Orden")}));
        QCOMPARE(g.keyCount(), 3);

        const auto la1 = g.programsForKey(QStringLiteral("La 1"));
        QCOMPARE(titles(la1), QStringList({QString::fromUtf8("Mañana"), QStringLiteral("Telediario")}));
        QCOMPARE(la1[0].description, QString::fromUtf8("Sin descripción disponible."));
        QCOMPARE(la1[1].description, QStringLiteral("Noticias"));
        // The JSON times are seconds since the epoch; these two are 12:00 and 13:00 UTC, one hour
        // apart.
        QCOMPARE(la1[1].start, QDateTime::fromSecsSinceEpoch(1797508800));
        QCOMPARE(la1[1].stop, QDateTime::fromSecsSinceEpoch(1797512400));
        QCOMPARE(la1[1].start.timeSpec(), Qt::LocalTime);

        const auto sur = g.programsForKey(QString::fromUtf8("  Canal_Sur.tv  Andalucía "));
        QCOMPARE(sur.size(), 1);
        QCOMPARE(sur[0].description, QString::fromUtf8("Desde Álora \U0001F4FA"));
        QCOMPARE(titles(g.programsForKey(QStringLiteral("Orden"))), QStringList({"Replaces"}));
    }

    // Titles, channel names and ids are cut where the guide is read at 4,096 UTF-16 units,
    // descriptions at 65,536, never inside a character; both readers alike.
    void longTextsAreCut_data()
    {
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("keptTitle");
        QTest::addColumn<QString>("keptDescription");
        const QString fiveMiB(5 * 1024 * 1024, QLatin1Char('t'));
        const QString pair = QString::fromUtf8("\U0001F4FA");
        const QString t4095(4095, QLatin1Char('t')), d65535(65535, QLatin1Char('d'));
        // The rows are made twice, with the format in front of the row name, so a failure tells
        // which reader differs.
        for (const bool json : {false, true}) {
            const char *format = json ? "json: " : "xmltv: ";
            QTest::newRow(qPrintable(format + QStringLiteral("5 MiB title and description")))
                << json << fiveMiB << fiveMiB << fiveMiB.left(4096) << fiveMiB.left(65536);
            // The pair would take units 4,096 and 4,097. Cutting between them would leave half a
            // character, so the kept title ends one unit short, at 4,095; the description ends at
            // 65,535 for the same reason.
            QTest::newRow(qPrintable(format + QStringLiteral("pairs across the bounds")))
                << json << t4095 + pair + QStringLiteral("x") << d65535 + pair << t4095 << d65535;
            // The bound counts UTF-16 units and not bytes: the 4,096 kept characters take 12,288
            // bytes in UTF-8.
            QTest::newRow(qPrintable(format + QStringLiteral("three-byte characters")))
                << json << QString(9000, QChar(0x20ac)) << QString(70000, QChar(0x20ac)) << QString(4096, QChar(0x20ac))
                << QString(65536, QChar(0x20ac));
            // The last unit is a different letter, so a cut one unit too early would show.
            QTest::newRow(qPrintable(format + QStringLiteral("at the bounds")))
                << json << t4095 + QStringLiteral("u") << d65535 + QStringLiteral("e") << t4095 + QStringLiteral("u")
                << d65535 + QStringLiteral("e");
            QTest::newRow(qPrintable(format + QStringLiteral("ordinary")))
                << json << QString::fromUtf8("Ma\u00f1ana \U0001F4FA") << QStringLiteral("Noticias")
                << QString::fromUtf8("Ma\u00f1ana \U0001F4FA") << QStringLiteral("Noticias");
        }
    }
    void longTextsAreCut()
    {
        QFETCH(bool, json);
        QFETCH(QString, title);
        QFETCH(QString, description);
        // The channel's name and id are as long as the title.
        const QByteArray name = title.toUtf8();
        QByteArray text;
        if (json) {
            text = "[{\"name\":\"" + name + "\",\"events\":[{\"hi\":1797508800,\"hf\":1797512400,\"t\":\"" + name
                   + "\",\"d\":\"" + description.toUtf8() + "\"}]}]";
        } else {
            text = "<tv><channel id=\"" + name + "\"><display-name>" + name + "</display-name></channel>\n"
                   "<programme start=\"20261217120000 +0000\" stop=\"20261217130000 +0000\" channel=\"" + name + "\">"
                   "<title>" + name + "</title><desc>" + description.toUtf8() + "</desc></programme></tv>";
        }
        // The error of the JSON result is not looked at here; a failed read would show in the key
        // count below.
        const std::shared_ptr<EpgGuide> guide = json ? JsonGuideReader::_parseJsonEpgStatic(text).guide
                                                      : XmltvGuideReader::_parseEpgStatic(text);
        QFETCH(QString, keptTitle);
        QCOMPARE(guide->keyCount(), 1);
        // The channel id and the programme's channel attribute must be cut at the same place, or
        // the programme would end up under a key that no channel has.
        QCOMPARE(guide->key(0), keptTitle);
        QCOMPARE(guide->keyForLookupName(keptTitle.toLower()), keptTitle);
        const QList<IptvEpgProgram> programmes = guide->programsForKey(keptTitle);
        QCOMPARE(programmes.size(), 1);
        QCOMPARE(programmes[0].title, keptTitle);
        QTEST(programmes[0].description, "keptDescription");
        // A channel entry whose guide id is the same long text finds them.
        IptvChannelModel channel;
        channel.name = QStringLiteral("x");
        // The entry's id is cut by hand to the same rule. In the row with pairs the first 4,096
        // units end in half a pair, so one more unit is chopped. Calling back() needs a text that
        // is not empty, which holds for the titles in the table.
        channel.tvgId = title.left(4096);
        if (channel.tvgId->back().isHighSurrogate())
            channel.tvgId->chop(1);
        QCOMPARE(guide->getEpgForChannel(channel).size(), 1);
    }

    void jsonWrongTypes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("lookupNames");
        QTest::addColumn<int>("programmes");
        QTest::addColumn<bool>("error");
        QTest::newRow("empty array") << QByteArray("[]") << QStringList() << 0 << false;
        QTest::newRow("not json") << QByteArray("<html>") << QStringList() << 0 << true;
        // The text as a whole must be valid JSON before a channel is kept, so the good channel "A"
        // is lost as well.
        QTest::newRow("syntax error after a good channel")
            << QByteArray("[{\"name\":\"A\",\"events\":[{\"hi\":1,\"hf\":2,\"t\":\"x\"}]}, {\"name\":") << QStringList() << 0 << true;
        QTest::newRow("object at top") << QByteArray("{\"name\":\"A\"}") << QStringList() << 0 << true;
        // Reading stops at the bad title. "A" keeps its programme, "B" has its name registered but
        // loses even its good programme "y", and "C" is not reached. That gives two lookup names
        // and one programme.
        QTest::newRow("title not a text")
            << QByteArray("[{\"name\":\"A\",\"events\":[{\"hi\":1,\"hf\":2,\"t\":\"x\"}]},"
                          "{\"name\":\"B\",\"events\":[{\"hi\":1,\"hf\":2,\"t\":\"y\"},{\"hi\":1,\"hf\":2,\"t\":5}]},"
                          "{\"name\":\"C\",\"events\":[]}]")
            << QStringList({"a", "b"}) << 1 << true;
        // A start of 1.5 is an error and is not rounded.
        QTest::newRow("fractional start")
            << QByteArray("[{\"name\":\"A\",\"events\":[{\"hi\":1.5,\"hf\":2,\"t\":\"x\"}]}]") << QStringList({"a"}) << 0 << true;
        QTest::newRow("name not a text")
            << QByteArray("[{\"name\":\"A\",\"events\":[]},{\"name\":7,\"events\":[]}]") << QStringList({"a"}) << 0 << true;
        // The name is registered before the events are looked at, so "a" is there despite the
        // error.
        QTest::newRow("events not a list")
            << QByteArray("[{\"name\":\"A\",\"events\":{}}]") << QStringList({"a"}) << 0 << true;
        QTest::newRow("unused member of another type is fine")
            << QByteArray("[{\"name\":\"A\",\"x\":[1,{}],\"events\":[{\"hi\":1,\"hf\":2,\"t\":\"x\",\"z\":true}]}]")
            << QStringList({"a"}) << 1 << false;
        // The type of "c" is checked, unlike that of the unknown members "x" and "z" in the row
        // above.
        QTest::newRow("category not a text")
            << QByteArray("[{\"name\":\"A\",\"events\":[{\"hi\":1,\"hf\":2,\"t\":\"x\",\"c\":1}]}]") << QStringList({"a"}) << 0 << true;
    }
    void jsonWrongTypes()
    {
        QFETCH(QByteArray, json);
        const JsonGuideResult r = JsonGuideReader::_parseJsonEpgStatic(json);
        QStringList names;
        // The guide is used without a null check, also in the rows with an error: the reader has
        // to return one each time, empty if need be.
        for (int i = 0; i < r.guide->lookupNameCount(); ++i)
            names << r.guide->lookupName(i);
        QTEST(names, "lookupNames");
        QTEST(r.guide->programmeCount(), "programmes");
        QTEST(!r.error.isEmpty(), "error");
    }
};

QTEST_GUILESS_MAIN(TestGuideReaders)
#include "tst_guide_readers.moc"
