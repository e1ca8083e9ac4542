/*
 * Checks how a playlist entry finds its programmes in a guide. One table pins down the text
 * folding of EpgNameNormalizer; another builds small JSON guides, asks getEpgForChannel for an
 * entry and compares the title of the first programme returned. Those guides title a programme
 * after its channel, so the title tells which channel was picked and an empty one tells that none
 * was. The last slot repeats the check on an XMLTV guide, where channel ids and display names
 * differ.
 */
#include "apps/iptv_player/parsing/epg_guide.h"
#include "apps/iptv_player/parsing/epg_name_normalizer.h"
#include "apps/iptv_player/parsing/json_guide_reader.h"
#include "apps/iptv_player/parsing/xmltv_guide_reader.h"
#include "test_helpers.h"

#include <QtTest>

namespace {
// A JSON guide whose channels each have one programme titled after the channel.
std::shared_ptr<EpgGuide> jsonGuide(const QStringList &names, const QStringList &withoutProgrammes = {})
{
    QByteArray json = "[";
    for (const QString &n : names) {
        // The opening bracket alone has size 1, so the first channel gets no comma before it.
        if (json.size() > 1)
            json += ',';
        // Names go in unescaped: one holding a double quote would break the JSON and end the run
        // at qFatal below.
        json += "{\"name\":\"" + n.toUtf8() + "\",\"events\":[";
        // A channel in withoutProgrammes keeps an empty events list, so the guide lists its name
        // with nothing to show.
        if (!withoutProgrammes.contains(n))
            json += "{\"hi\":1797501600,\"hf\":1797505200,\"t\":\"" + n.toUtf8() + "\"}";
        json += "]}";
    }
    json += "]";
    const JsonGuideResult r = JsonGuideReader::_parseJsonEpgStatic(json);
    if (!r.error.isEmpty())
        qFatal("bad test guide: %s", qPrintable(r.error));
    return r.guide;
}

QString matchedTitle(const EpgGuide &g, const IptvChannelModel &ch)
{
    const auto list = g.getEpgForChannel(ch);
    return list.isEmpty() ? QString() : list.first().title;
}

// An id of nullopt is absent, while an empty string is present but blank; the "guide name" row
// uses the blank form.
IptvChannelModel entry(const QString &name, const std::optional<QString> &tvgId = std::nullopt,
                       const std::optional<QString> &tvgName = std::nullopt)
{
    IptvChannelModel c;
    c.name = name;
    c.streamUrl = QStringLiteral("http://h/") + name;
    c.tvgId = tvgId;
    c.tvgName = tvgName;
    return c;
}
} // namespace

class TestEpgMatching : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { isolateUserDirs(); }

    void normalizeName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("blanks and case") << "La 1 HD" << "la1hd";
        QTest::newRow(".tv removed") << "Antena3.TV" << "antena3";
        QTest::newRow("accents") << QString::fromUtf8("Canal Sur Andalucía Ñ Ü è ò à") << "canalsurandalucianueoa";
        QTest::newRow("grave A") << QString::fromUtf8("À Punt") << "apunt";
        QTest::newRow("tv without dot kept") << "TV3 Cat" << "tv3cat";
        // The ".tv" goes although a letter follows it: "tele" and the folded "e" remain.
        QTest::newRow("accent then .tv") << QString::fromUtf8("Tele.tvé") << "telee";
        QTest::newRow("nothing left") << QString::fromUtf8("¡¿ ★ !") << "";
        // "Ç" and "ß" are dropped, not turned into "c" and "ss".
        QTest::newRow("other letters dropped") << QString::fromUtf8("Çanal ß") << "anal";
    }
    void normalizeName()
    {
        QFETCH(QString, text);
        QTEST(EpgNameNormalizer::_normalizeName(text), "normalized");
    }

    void cascade_data()
    {
        QTest::addColumn<QStringList>("guideNames");
        QTest::addColumn<IptvChannelModel>("channel");
        QTest::addColumn<QString>("title"); // empty: no programmes
        const QStringList guide = {"La 1", "Antena 3", "Canal Sur Andalucía", "7TV Andalucía", "B1", "TeleMadrid"};
        QTest::newRow("guide id as key") << guide << entry("x", QStringLiteral("Antena 3")) << "Antena 3";
        QTest::newRow("guide id as lookup name") << guide << entry("x", QStringLiteral("  ANTENA 3 ")) << "Antena 3";
        QTest::newRow("guide name") << guide << entry("x", QStringLiteral(""), QStringLiteral("La 1")) << "La 1";
        QTest::newRow("name") << guide << entry(" la 1 ") << "La 1";
        QTest::newRow("unknown id falls through to name") << guide << entry("La 1", QStringLiteral("nope")) << "La 1";
        QTest::newRow("normalised equal") << guide << entry("Tele-Madrid") << "TeleMadrid";
        // "antena3hd" contains "antena3".
        QTest::newRow("HD suffix by containment") << guide << entry("Antena 3 HD") << "Antena 3";
        QTest::newRow("guide name contains the entry's") << guide << entry("Sur Andal") << QString::fromUtf8("Canal Sur Andalucía");
        // "b1hd" does contain "b1", but a guide name this short must not match by containment.
        QTest::newRow("short guide names never contained") << guide << entry("B1 HD") << "";
        // Neither "7tvregiondemurcia" nor "7tvandalucia" contains the other, so only a rule for
        // the family can join them.
        QTest::newRow("7tv family") << guide << entry(QString::fromUtf8("7TV Región de Murcia")) << QString::fromUtf8("7TV Andalucía");
        QTest::newRow("canalsur family") << guide << entry("Canal Sur 2 HD") << QString::fromUtf8("Canal Sur Andalucía");
        // The name normalises to nothing, and an empty text is contained in any other, so it has
        // to be refused before the containment step.
        QTest::newRow("empty simplified name matches nothing") << guide << entry(QString::fromUtf8("★ ★")) << "";
        QTest::newRow("nothing") << guide << entry("Discovery") << "";
        // "cuatrohdplus" contains both "cuatro" and "cuatrohd"; the earlier channel wins, not the
        // longer match.
        QTest::newRow("first in insertion order")
            << QStringList({"Cuatro", "Cuatro HD"}) << entry("Cuatro HD Plus") << "Cuatro";
        QTest::newRow("empty guide") << QStringList() << entry("La 1") << "";
    }
    void cascade()
    {
        QFETCH(QStringList, guideNames);
        QFETCH(IptvChannelModel, channel);
        const auto guide = jsonGuide(guideNames);
        QTEST(matchedTitle(*guide, channel), "title");
    }

    void channelsWithoutProgrammesArePassedOver()
    {
        // "Neox" matches exactly but has no programmes, so the search must go on instead of
        // stopping there with an empty list.
        const auto guide = jsonGuide({"Neox", "Neox HD"}, {"Neox"});
        QCOMPARE(matchedTitle(*guide, entry("neox")), QStringLiteral("Neox HD")); // containment finds the one with programmes
        QCOMPARE(matchedTitle(*guide, entry("x", QStringLiteral("Neox"))), QStringLiteral("Neox HD"));
    }

    void xmltvGuideIdMatchesChannelId()
    {
        // The titles differ from the names and ids, so a result shows that the lookup went through
        // the channel id.
        const QByteArray xml =
            "<channel id=\"la1.es\"><display-name>La 1</display-name></channel>"
            "<channel id=\"c4.es\"><display-name>Cuatro</display-name></channel>"
            "<programme start=\"20261217120000 +0100\" stop=\"20261217130000 +0100\" channel=\"la1.es\"><title>A</title></programme>"
            "<programme start=\"20261217120000 +0100\" stop=\"20261217130000 +0100\" channel=\"c4.es\"><title>B</title></programme>";
        const auto guide = XmltvGuideReader::_parseEpgStatic(xml);
        QCOMPARE(matchedTitle(*guide, entry("Whatever", QStringLiteral("c4.es"))), QStringLiteral("B"));
        QCOMPARE(matchedTitle(*guide, entry("LA 1")), QStringLiteral("A"));
        QCOMPARE(matchedTitle(*guide, entry("Cuatro HD")), QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(TestEpgMatching)
#include "tst_epg_matching.moc"
