/*
 * Checks how an M3U text becomes a list of channel entries: attributes, line ends, inferred types,
 * favourites, the rules for one provider's lists, length bounds and UTF-8 errors. Tables give
 * hand-written cases, and a second, slower reading built on regular expressions serves as the
 * reference for random and mixed lists. The parser is entered in three ways, in one go, in pieces
 * of a given size and in the background, and the later slots require the same entries from them.
 * Most slots go through parse(), which expands the result into plain models.
 */
#include "apps/iptv_player/parsing/m3u_parser.h"
#include "test_helpers.h"

#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QRegularExpression>
#include <QtTest>

using M3uParser::_parseM3UStatic;

namespace {
// The DTT provider as these tests configure it.
const M3uParser::DttRules kDtt{QStringLiteral("dtt.test"), QStringLiteral("https://extra.test/live/playlist.m3u8"),
                               QStringLiteral("https://extra.test/logo.png")};
// Both addresses contain the provider's domain, but only this one contains "tv.m3u", the mark that
// gets the extra channel appended.
const QString kDttTvList = QStringLiteral("https://dtt.test/lists/tv.m3u");
const QString kDttRadioList = QStringLiteral("https://dtt.test/lists/radio.m3u");

// A failed parse is only logged here. It comes back as an empty list, so the size check in the
// calling slot is what fails, with the reason printed before it.
QList<IptvChannelModel> parse(const QByteArray &text, const std::optional<QString> &url = std::nullopt,
                              const QStringList &favs = {}, const M3uParser::DttRules &dtt = kDtt)
{
    M3uParseResult r = _parseM3UStatic(text, favs, url, dtt);
    if (!r.ok())
        qWarning() << r.error;
    return r.channels.toList();
}
// A null pointer gives an absent value and "" a present, empty one. The attribute tables depend on
// the difference.
std::optional<QString> opt(const char *s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; }

// The attribute reading written plainly as the regular expression it follows; the scanner must
// give the same answers.
std::optional<QString> referenceAttribute(const QString &line, const QString &name)
{
    // The key may arrive with its "=" and quote still attached, as in the "key cleaned" row, so
    // these are removed before it is escaped for the pattern.
    QString key = name;
    key.remove(QLatin1Char('=')).remove(QLatin1Char('"'));
    // No word boundary stands before the key, so "logo" is also found at the end of "tvg-logo".
    // The alternatives are tried in order: double quotes, single quotes, then a bare run up to a
    // blank or comma. An unclosed quote fails the first two and becomes part of the bare run.
    const QRegularExpression re(QRegularExpression::escape(key.trimmed())
                                    + QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s,]*))"),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    // The start position tells which alternative took part. Testing for an empty text instead
    // would confuse tvg-logo="" with a group that did not match.
    for (int g = 1; g <= 3; ++g)
        if (m.capturedStart(g) >= 0)
            return m.captured(g);
    return QString();
}

// Reads line by line and holds the values of the last #EXTINF line until an address line uses
// them. It neither cuts long texts at 4,096 units nor reports invalid UTF-8, as the parser does,
// so it should be fed only short, valid lists.
QList<IptvChannelModel> referenceParse(const QString &content)
{
    QList<IptvChannelModel> out;
    std::optional<QString> name, logo, group, id, tvgName;
    for (QString line : content.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.toUpper().startsWith(QLatin1String("#EXTINF:"))) {
            // The fallbacks run only while the attribute is absent. An empty tvg-logo counts as
            // found and stops the search.
            logo = referenceAttribute(line, QStringLiteral("tvg-logo"));
            if (!logo)
                logo = referenceAttribute(line, QStringLiteral("logo"));
            if (!logo)
                logo = referenceAttribute(line, QStringLiteral("icon"));
            // Each #EXTINF line assigns all the pending values, including those it lacks, so
            // nothing of an earlier entry without an address leaks into this one.
            group = referenceAttribute(line, QStringLiteral("group-title"));
            id = referenceAttribute(line, QStringLiteral("tvg-id"));
            tvgName = referenceAttribute(line, QStringLiteral("tvg-name"));
            const qsizetype comma = line.lastIndexOf(QLatin1Char(','));
            // The default name is for a line with no comma at all. A comma with nothing after it
            // gives an empty name, which still counts as pending.
            name = comma >= 0 ? line.mid(comma + 1).trimmed() : QStringLiteral("Canal sin nombre");
            continue;
        }
        // Option lines are passed over without touching the pending values; an address with no
        // pending name is an orphan and gives no entry.
        if (line.startsWith(QLatin1Char('#')) || !name)
            continue;
        IptvChannelModel c;
        c.name = *name;
        c.streamUrl = line;
        c.logoUrl = logo;
        // This has to come before the category and type are set, since both are taken from the
        // replaced group.
        if (name->toUpper().contains(QLatin1String("PUNT")))
            group = QStringLiteral("C. Valenciana");
        c.category = group.value_or(QStringLiteral("Otros"));
        // The type is inferred from the group as read, which may be absent, and not from the
        // default "Otros" stored as the category.
        c.type = M3uParser::inferType(line, group, *name);
        c.tvgId = id;
        c.tvgName = tvgName;
        out.append(c);
        // Clearing the values makes a second address after the same #EXTINF line an orphan.
        name = logo = group = id = tvgName = std::nullopt;
    }
    return out;
}
// The reference reading with the rules that depend on the list and the user: foreign groups
// of the DTT provider's lists dropped, favourites marked, the extra channel after its TV list.
QList<IptvChannelModel> referenceParseWithRules(const QByteArray &text, const QSet<QString> &favorites,
                                                const std::optional<QString> &playlistUrl)
{
    // Without a playlist address none of the provider's rules apply.
    const bool isDtt = playlistUrl && playlistUrl->contains(kDtt.domain);
    QList<IptvChannelModel> out;
    for (IptvChannelModel c : referenceParse(QString::fromUtf8(text))) {
        // The category has already been through the "PUNT" replacement. A channel of that name in
        // a foreign group therefore carries "C. Valenciana" here and is kept.
        if (isDtt && c.category && M3uParser::_isForeignChannel(c.category))
            continue;
        c.isFavorite = favorites.contains(c.streamUrl);
        out.append(c);
    }
    // The extra channel goes in after the loop, so it is last and is not subject to the foreign
    // group filter.
    if (isDtt && playlistUrl->contains(QStringLiteral("tv.m3u")))
        out.append(M3uParser::extraChannel(kDtt, favorites.contains(kDtt.extraChannelUrl)));
    return out;
}
} // namespace

class TestM3uParser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { isolateUserDirs(); }

    // One entry per row: the "#EXTINF" line and what the entry gets.
    void attributes_data()
    {
        QTest::addColumn<QByteArray>("extinf");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("logo");
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<std::optional<QString>>("tvgId");
        QTest::addColumn<std::optional<QString>>("tvgName");

        QTest::newRow("double quotes") << QByteArray("#EXTINF:-1 tvg-id=\"la1.es\" tvg-name=\"La 1\" tvg-logo=\"http://l/1.png\" group-title=\"Generalistas\",La 1 HD")
                                       << "La 1 HD" << opt("http://l/1.png") << opt("Generalistas") << opt("la1.es") << opt("La 1");
        // The comma inside the single quotes belongs to the value; the name starts after the last
        // comma of the line.
        QTest::newRow("single quotes") << QByteArray("#EXTINF:-1 tvg-id='a b' group-title='News, World',Name")
                                       << "Name" << opt(nullptr) << opt("News, World") << opt("a b") << opt(nullptr);
        QTest::newRow("bare values") << QByteArray("#EXTINF:-1 tvg-id=abc group-title=Deportes tvg-logo=http://l/x.png,Eurosport")
                                     << "Eurosport" << opt("http://l/x.png") << opt("Deportes") << opt("abc") << opt(nullptr);
        QTest::newRow("blanks around =") << QByteArray("#EXTINF:-1 group-title = \"Cine\" tvg-id =\tx,Peli")
                                         << "Peli" << opt(nullptr) << opt("Cine") << opt("x") << opt(nullptr);
        QTest::newRow("keys in any case") << QByteArray("#EXTINF:-1 GROUP-TITLE=\"Music\" Tvg-Logo=\"L\",M")
                                          << "M" << opt("L") << opt("Music") << opt(nullptr) << opt(nullptr);
        // Only the text after the last comma is the name, so "First" and "Second" are lost, and
        // the blanks around "Third" are trimmed.
        QTest::newRow("name after last comma") << QByteArray("#EXTINF:-1 group-title=\"A,B\",First, Second ,  Third  ")
                                               << "Third" << opt(nullptr) << opt("A,B") << opt(nullptr) << opt(nullptr);
        // With no group the category becomes "Otros", while the missing logo and tvg-name stay
        // absent.
        QTest::newRow("no comma") << QByteArray("#EXTINF:-1 tvg-id=\"x\"")
                                  << "Canal sin nombre" << opt(nullptr) << opt("Otros") << opt("x") << opt(nullptr);
        QTest::newRow("logo fallback") << QByteArray("#EXTINF:-1 logo=\"http://l/a\",A")
                                       << "A" << opt("http://l/a") << opt("Otros") << opt(nullptr) << opt(nullptr);
        QTest::newRow("icon fallback") << QByteArray("#EXTINF:-1 icon=\"http://l/i\",A")
                                       << "A" << opt("http://l/i") << opt("Otros") << opt(nullptr) << opt(nullptr);
        QTest::newRow("empty tvg-logo stops fallback") << QByteArray("#EXTINF:-1 tvg-logo=\"\" logo=\"http://l/a\",A")
                                                       << "A" << opt("") << opt("Otros") << opt(nullptr) << opt(nullptr);
        // The first "tvg-id=" stands inside the logo address. The bare run from there goes on to
        // the next blank and takes in the closing quote, which gives 5" and not 7.
        QTest::newRow("key inside another value") << QByteArray("#EXTINF:-1 tvg-logo=\"http://l/x?tvg-id=5\" tvg-id=\"7\",A")
                                                  << "A" << opt("http://l/x?tvg-id=5") << opt("Otros") << opt("5\"") << opt(nullptr);
        // No closing quote follows, so the value is read as a bare run: it keeps the quote and
        // ends at the blank before "Sports".
        QTest::newRow("unclosed quote is a bare run") << QByteArray("#EXTINF:-1 group-title=\"News Sports,A")
                                                      << "A" << opt(nullptr) << opt("\"News") << opt(nullptr) << opt(nullptr);
        // The blanks after "=" are skipped before the bare run, which can then be the next attribute.
        QTest::newRow("bare value after blanks") << QByteArray("#EXTINF:-1 tvg-id= tvg-name=N,A")
                                                 << "A" << opt(nullptr) << opt("Otros") << opt("tvg-name=N") << opt("N");
        QTest::newRow("empty bare value") << QByteArray("#EXTINF:-1 tvg-name=N tvg-id=,A")
                                          << "A" << opt(nullptr) << opt("Otros") << opt("") << opt("N");
        // Long bare values are searched sixteen bytes at a time: their ends must be found in any
        // place, at any kind of white space, past letters outside ASCII.
        QTest::newRow("long bare value ends at NBSP") << QByteArray("#EXTINF:-1 tvg-id=abcdefghijklmnopqrstu\xc2\xa0tvg-name=N,A")
                                                      << "A" << opt(nullptr) << opt("Otros") << opt("abcdefghijklmnopqrstu") << opt("N");
        // The literal is split after \xad because a hex escape takes in all the hex digits that
        // follow, and the "c" of "culas" would be one of them.
        QTest::newRow("long bare value with accents") << QByteArray("#EXTINF:-1 group-title=Pel\xc3\xad" "culas_de_acci\xc3\xb3n_y_aventura tvg-id=x,A")
                                                      << "A" << opt(nullptr) << opt("Pel\xc3\xad" "culas_de_acci\xc3\xb3n_y_aventura") << opt("x") << opt(nullptr);
        QTest::newRow("long bare value ends at ideographic space") << QByteArray("#EXTINF:-1 tvg-id=longlonglonglonglong\xe3\x80\x80x,A")
                                                                   << "A" << opt(nullptr) << opt("Otros") << opt("longlonglonglonglong") << opt(nullptr);
        QTest::newRow("long bare value ends at form feed") << QByteArray("#EXTINF:-1 tvg-id=abcdefghijklmnopqrstuvwxyz\x0cz,A")
                                                           << "A" << opt(nullptr) << opt("Otros") << opt("abcdefghijklmnopqrstuvwxyz") << opt(nullptr);
        // The zero-width space comes right after the first sixteen letters, so it opens the second
        // block of the search and must not end the value there.
        QTest::newRow("zero-width space is not white space") << QByteArray("#EXTINF:-1 tvg-id=abcdefghijklmnop\xe2\x80\x8bqrstuvwxyz0123,A")
                                                             << "A" << opt(nullptr) << opt("Otros") << opt("abcdefghijklmnop\xe2\x80\x8bqrstuvwxyz0123") << opt(nullptr);
        QTest::newRow("long bare value ends at a comma") << QByteArray("#EXTINF:-1 tvg-id=abcdefghijklmnopqrstuvwxyz0123456789,Name")
                                                         << "Name" << opt(nullptr) << opt("Otros") << opt("abcdefghijklmnopqrstuvwxyz0123456789") << opt(nullptr);
        QTest::newRow("lower-case marker") << QByteArray("#extinf:-1 group-title=\"G\",a")
                                           << "a" << opt(nullptr) << opt("G") << opt(nullptr) << opt(nullptr);
        QTest::newRow("utf-8 text") << QByteArray("#EXTINF:-1 group-title=\"Música\",Canción ñ")
                                    << QString::fromUtf8("Canción ñ") << opt(nullptr) << opt("Música") << opt(nullptr) << opt(nullptr);
    }
    void attributes()
    {
        QFETCH(QByteArray, extinf);
        // The row's line is put between a header and one address, so exactly one entry must come
        // out whatever the attributes look like.
        const auto list = parse("#EXTM3U\n" + extinf + "\nhttp://h/stream\n");
        QCOMPARE(list.size(), 1);
        const IptvChannelModel &c = list[0];
        QTEST(c.name, "name");
        QCOMPARE(c.streamUrl, QStringLiteral("http://h/stream"));
        QTEST(c.logoUrl, "logo");
        QTEST(c.category, "category");
        QTEST(c.tvgId, "tvgId");
        QTEST(c.tvgName, "tvgName");
        QCOMPARE(c.isFavorite, false);
    }

    void lineEndings_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The blanks around the second address are part of the test: they must be trimmed with
        // each kind of line end.
        const QByteArray lf = "#EXTM3U\n#EXTINF:-1,A\nhttp://h/a\n#EXTINF:-1,B\n  http://h/b  \n";
        QTest::newRow("LF") << lf;
        // replace() changes the array in place, so each variant works on its own copy of lf.
        QByteArray crlf = lf;
        QTest::newRow("CRLF") << crlf.replace("\n", "\r\n");
        QByteArray cr = lf;
        QTest::newRow("CR") << cr.replace("\n", "\r");
        // The last address has no line break after it and must still complete its entry.
        QTest::newRow("no final break, blank lines, BOM")
            << QByteArray("\xef\xbb\xbf#EXTM3U\r\n\r\n\n#EXTINF:-1,A\r\n\r\nhttp://h/a\n\n#EXTINF:-1,B\r\nhttp://h/b");
    }
    void lineEndings()
    {
        QFETCH(QByteArray, text);
        const auto list = parse(text);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QStringLiteral("A"));
        QCOMPARE(list[0].streamUrl, QStringLiteral("http://h/a"));
        QCOMPARE(list[1].name, QStringLiteral("B"));
        QCOMPARE(list[1].streamUrl, QStringLiteral("http://h/b"));
    }

    void pendingValues()
    {
        const QByteArray text =
            "#EXTM3U\n"
            "http://h/orphan\n"                                          // no #EXTINF before: skipped
            "#EXTINF:-1 tvg-logo=\"L1\" group-title=\"G1\",First\n"
            "#EXTINF:-1 group-title=\"G2\",Second\n"                    // replaces every pending value
            "http://h/2\n"
            "#EXTINF:-1 tvg-id=\"k\" group-title=\"G3\",Third\n"
            "#EXTVLCOPT:http-user-agent=Foo\n"                           // option line keeps the values
            "#KODIPROP:inputstream=x\n"
            "http://h/3\n"
            "http://h/again\n";                                          // nothing pending any more
        const auto list = parse(text);
        // Four addresses give two entries: the first and the last have no pending #EXTINF line,
        // and "First" is replaced before an address arrives.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QStringLiteral("Second"));
        // The logo "L1" belonged to "First" and must not show up on "Second".
        QCOMPARE(list[0].logoUrl, std::nullopt);
        QCOMPARE(list[0].category, QStringLiteral("G2"));
        QCOMPARE(list[1].name, QStringLiteral("Third"));
        QCOMPARE(list[1].tvgId, QStringLiteral("k"));
        QCOMPARE(list[1].category, QStringLiteral("G3"));
        QCOMPARE(list[1].streamUrl, QStringLiteral("http://h/3"));
    }

    void types_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        // The row order follows the precedence of the rules: radio, then series, then movies, with
        // "Live TV" when none of them applies.
        QTest::newRow("mp3") << "http://h/a.MP3" << opt("Noticias") << "X" << "Radios";
        QTest::newRow("aac") << "http://h/a.aac" << opt(nullptr) << "X" << "Radios";
        QTest::newRow("/radio path") << "http://h/Radio/1" << opt(nullptr) << "X" << "Radios";
        QTest::newRow("radio group") << "http://h/1" << opt("RADIOS FM") << "X" << "Radios";
        QTest::newRow("emisoras group") << "http://h/1" << opt("Emisoras") << "X" << "Radios";
        QTest::newRow("space radio name") << "http://h/1" << opt("Musica") << "Cadena Radio" << "Radios";
        // In a name the word needs a blank before it: "Cadena Radio" has one, "Radio Marca" does
        // not.
        QTest::newRow("name starting with Radio") << "http://h/1" << opt("Musica") << "Radio Marca" << "Live TV";
        QTest::newRow("series path") << "http://h/series/u/p/1.mkv" << opt(nullptr) << "X" << "Series";
        QTest::newRow("series group") << "http://h/1" << opt("Mis Series") << "X" << "Series";
        QTest::newRow("temporada group") << "http://h/1" << opt("Temporada 2") << "X" << "Series";
        QTest::newRow("episodes group") << "http://h/1" << opt("Episodes") << "X" << "Series";
        // Season and episode marks in names are case-sensitive: "S01", "E02" and "S2" count, while
        // the "s3" further down does not.
        QTest::newRow("s0 in name") << "http://h/1" << opt(nullptr) << "Show S01 E03" << "Series";
        QTest::newRow("e02 in name") << "http://h/1" << opt(nullptr) << "ShowE02" << "Series";
        QTest::newRow("E01 and S2 upper case") << "http://h/1" << opt(nullptr) << "SHOW E01" << "Series";
        QTest::newRow("S2 at the end") << "http://h/1" << opt(nullptr) << "Show S2" << "Series";
        QTest::newRow("s3 is not a season") << "http://h/1" << opt(nullptr) << "Show s3" << "Live TV";
        QTest::newRow("radio at the end, upper case") << "http://h/1" << opt(nullptr) << "CADENA RADIO" << "Radios";
        QTest::newRow("temporada in name") << "http://h/1" << opt(nullptr) << "Algo Temporada 1" << "Series";
        // The path and the ending both point to a movie, but the group is tested for series first.
        QTest::newRow("series before movie") << "http://h/movie/1.mkv" << opt("Series") << "X" << "Series";
        QTest::newRow("movie path") << "http://h/movie/u/p/1.ts" << opt(nullptr) << "X" << "Movies";
        QTest::newRow("peliculas group") << "http://h/1" << opt("Peliculas 4K") << "X" << "Movies";
        QTest::newRow("cine group") << "http://h/1" << opt("CINE") << "X" << "Movies";
        QTest::newRow("vod group") << "http://h/1" << opt("VOD Latino") << "X" << "Movies";
        QTest::newRow("films group") << "http://h/1" << opt("Films") << "X" << "Movies";
        QTest::newRow("mkv") << "http://h/1.MKV" << opt(nullptr) << "X" << "Movies";
        // U+212A, the Kelvin sign, lower-cases to a plain "k", so the comparison without case must
        // accept it as the "k" of ".mkv".
        QTest::newRow("mkv with Kelvin sign") << QString::fromUtf8("http://h/1.M\u212aV") << opt(nullptr) << "X" << "Movies";
        QTest::newRow("avi") << "http://h/1.avi" << opt(nullptr) << "X" << "Movies";
        // File endings count only at the very end of the address, so a query after ".mp4" leaves
        // the entry as live.
        QTest::newRow("mp4 in the middle") << "http://h/1.mp4?x" << opt(nullptr) << "X" << "Live TV";
        QTest::newRow("live") << "http://h/live/u/p/1.ts" << opt("Generalistas") << "La 1" << "Live TV";
        QTest::newRow("radio before series") << "http://h/radio/series/" << opt(nullptr) << "X" << "Radios";
    }
    void types()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, group);
        QFETCH(QString, name);
        QTEST(M3uParser::inferType(url, group, name), "type");
        // The same through the whole parse.
        QByteArray line = "#EXTINF:-1";
        // With no group the attribute is left out altogether, so the parser also has to cope with
        // its absence. No name in the table contains "punt", which would replace the group before
        // the type is inferred.
        if (group)
            line += " group-title=\"" + group->toUtf8() + "\"";
        line += "," + name.toUtf8() + "\n" + url.toUtf8() + "\n";
        const auto list = parse(line);
        QCOMPARE(list.size(), 1);
        QTEST(list[0].type, "type");
    }

    void puntBecomesValenciana()
    {
        // In the second entry "Ràdio" carries an accent, so its name does not count as radio, and
        // the replaced group no longer says so. "Pun T" has a blank inside and stays as it is. The
        // bytes in the last name are one letter that grows into "T" plus a combining mark when
        // upper-cased, so the search has to run on the upper-cased text.
        const auto list = parse("#EXTINF:-1 group-title=\"Autonomicas\",à punt HD\nhttp://h/1\n"
                                "#EXTINF:-1 group-title=\"Radio\",APUNT Ràdio\nhttp://h/2\n"
                                "#EXTINF:-1 group-title=\"Autonomicas\",Pun T\nhttp://h/3\n"
                                "#EXTINF:-1 group-title=\"Autonomicas\",PUN\xe1\xba\x97 2\nhttp://h/4\n");
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[3].category, QStringLiteral("C. Valenciana")); // "ẗ" upper-cases to "T"
        QCOMPARE(list[0].category, QStringLiteral("C. Valenciana"));
        QCOMPARE(list[0].type, QStringLiteral("Live TV"));
        QCOMPARE(list[1].category, QStringLiteral("C. Valenciana"));
        QCOMPARE(list[1].type, QStringLiteral("Live TV")); // the group title that decides is now "C. Valenciana"
        QCOMPARE(list[2].category, QStringLiteral("Autonomicas"));
    }

    void foreignGroups_data()
    {
        QTest::addColumn<std::optional<QString>>("group");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("none") << opt(nullptr) << false;
        // A country name counts as a prefix when a colon, dash or pipe follows it, with blanks
        // allowed in between and in front.
        QTest::newRow("FR colon") << opt("FR: Cine") << true;
        QTest::newRow("uk dash lower") << opt("  uk - News") << true;
        QTest::newRow("USA pipe") << opt("USA| Sports") << true;
        QTest::newRow("EE.UU.") << opt("EE.UU.: Noticias") << true;
        QTest::newRow("united kingdom") << opt("United Kingdom : BBC") << true;
        // The country name is there, but a number follows it and no separator, so a channel brand
        // is not mistaken for a country group.
        QTest::newRow("prefix without separator") << opt("FRANCE 24") << false;
        QTest::newRow("separator later") << opt("Francia y más: x") << false;
        // Some names are foreign on their own without a separator; then the whole trimmed group
        // has to be equal, and "Cine Italia" below does not pass.
        QTest::newRow("exact name") << opt(" Internacionales ") << true;
        QTest::newRow("exact name accents") << opt("Français") << true;
        QTest::newRow("estados unidos") << opt("ESTADOS UNIDOS") << true;
        QTest::newRow("spanish group") << opt("ES: Deportes") << false;
        QTest::newRow("italy inside") << opt("Cine Italia") << false;
    }
    void foreignGroups()
    {
        QFETCH(std::optional<QString>, group);
        QTEST(M3uParser::_isForeignChannel(group), "foreign");
    }

    void dttLists()
    {
        const QByteArray text = "#EXTM3U\n"
                                "#EXTINF:-1 group-title=\"FR: Cine\",France Cine\nhttp://h/fr\n"
                                "#EXTINF:-1 group-title=\"Generalistas\",La 1\nhttp://h/la1\n";
        const QString extraUrl = kDtt.extraChannelUrl;

        // The foreign entry is dropped and the extra one appended, so two entries go in and two
        // come out. The favourite passed here is the extra channel's address, to show that the
        // mark reaches an entry that is not in the text.
        const auto tv = parse(text, kDttTvList, {extraUrl});
        QCOMPARE(tv.size(), 2);
        QCOMPARE(tv[0].name, QStringLiteral("La 1"));
        const IptvChannelModel &extra = tv[1];
        QCOMPARE(extra.name, QString::fromUtf8("À Punt"));
        QCOMPARE(extra.streamUrl, extraUrl);
        QCOMPARE(extra.logoUrl, kDtt.extraChannelLogo);
        QCOMPARE(extra.category, QStringLiteral("C. Valenciana"));
        QCOMPARE(extra.type, QStringLiteral("Live TV"));
        QVERIFY(extra.isFavorite);
        QCOMPARE(extra.tvgId, std::nullopt);

        // The radio list belongs to the same provider: the foreign group is dropped, but no extra
        // channel is added.
        const auto radio = parse(text, kDttRadioList);
        QCOMPARE(radio.size(), 1);
        QCOMPARE(radio[0].name, QStringLiteral("La 1"));

        // This address also ends in "tv.m3u" but has another domain, so the list comes through
        // untouched.
        const auto other = parse(text, QStringLiteral("http://example.org/tv.m3u"));
        QCOMPARE(other.size(), 2);
        QCOMPARE(other[0].name, QStringLiteral("France Cine"));

        // Appended even when the list already holds that address.
        const auto dup = parse("#EXTINF:-1,Copy\n" + extraUrl.toUtf8() + "\n", kDttTvList);
        QCOMPARE(dup.size(), 2);
        QCOMPARE(dup[1].streamUrl, dup[0].streamUrl);
        QVERIFY(!dup[1].isFavorite);
    }

    // The caller's rules decide which lists are the provider's; without a domain none is
    // (an empty domain would otherwise be "contained" in every address).
    void dttRulesComeFromTheCaller_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::newRow("the provider's domain") << kDtt.domain;
        QTest::newRow("another domain") << QStringLiteral("other.test");
        QTest::newRow("no domain") << QString();
    }
    void dttRulesComeFromTheCaller()
    {
        QFETCH(QString, domain);
        const QByteArray text = "#EXTINF:-1 group-title=\"UK | News\",News\nhttp://h/uk\n"
                                "#EXTINF:-1 group-title=\"Generalistas\",La 1\nhttp://h/la1\n";
        M3uParser::DttRules rules = kDtt;
        rules.domain = domain;
        const auto list = parse(text, kDttTvList, {}, rules);
        // The size alone proves nothing, as it is 2 in each row: 2 - 1 + 1 for the provider and 2
        // unchanged otherwise. The first and last entries tell the cases apart.
        QCOMPARE(list.size(), 2); // the provider's: the foreign group dropped, the extra channel added
        const bool provider = domain == kDtt.domain;
        QCOMPARE(list.first().name, provider ? QStringLiteral("La 1") : QStringLiteral("News"));
        QCOMPARE(list.last().streamUrl, provider ? kDtt.extraChannelUrl : QStringLiteral("http://h/la1"));
    }

    void favourites()
    {
        const auto list = parse("#EXTINF:-1,A\nhttp://h/a\n#EXTINF:-1,B\nhttp://h/b\n", std::nullopt,
                                {QStringLiteral("http://h/b"), QStringLiteral("http://h/A")});
        // The second favourite differs from the address of "A" only in the case of one letter.
        QCOMPARE(list.size(), 2);
        QVERIFY(!list[0].isFavorite); // exact, case-sensitive comparison
        QVERIFY(list[1].isFavorite);
    }

    void invalidUtf8IsAnError()
    {
        // The byte 0xff does not occur in UTF-8. One such byte makes the whole list fail, so a
        // caller gets no partial result.
        const M3uParseResult r = _parseM3UStatic(QByteArray("#EXTINF:-1,A\nhttp://h/\xff\n"), QStringList(), std::nullopt);
        QVERIFY(!r.ok());
        QVERIFY(r.channels.isEmpty());
        QVERIFY(r.error.contains(QStringLiteral("UTF-8")));
        // Overlong forms and surrogates are not UTF-8 either.
        QVERIFY(!_parseM3UStatic(QByteArray("#EXTINF:-1,\xc0\xaf\nu\n"), QStringList(), std::nullopt).ok());
        // The three bytes before this encode a lone surrogate, U+D800; the four bytes in the next
        // check are a valid character outside the basic plane and must pass.
        QVERIFY(!_parseM3UStatic(QByteArray("#EXTINF:-1,\xed\xa0\x80\nu\n"), QStringList(), std::nullopt).ok());
        QVERIFY(_parseM3UStatic(QByteArray("#EXTINF:-1,\xf0\x9f\x93\xba\nu\n"), QStringList(), std::nullopt).ok());
    }

    // Every text of an entry is cut where the list is read: at most 4,096 UTF-16 units, never
    // inside a character. A name as long as a whole list (a line far over 64 KiB) and one that
    // still fits the compact entry; texts at and under the bound come back unchanged.
    void longTextsAreCut_data()
    {
        const QString a4095(4095, QLatin1Char('a'));
        const QString a4096(4096, QLatin1Char('a'));
        const QString pair = QString::fromUtf8("\U0001F4FA"); // one character, two UTF-16 units
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("1,000,000 characters") << QString(1000000, QLatin1Char('a')) << a4096;
        QTest::newRow("5,000 characters") << QString(5000, QLatin1Char('a')) << a4096;
        QTest::newRow("exactly the bound") << a4096 << a4096;
        // The 4,096th unit is a two-byte character, so a bound counted in bytes would cut it off.
        QTest::newRow("two-byte character ends at the bound") << a4095 + QString::fromUtf8("\u00e9xyz") << a4095 + QString::fromUtf8("\u00e9");
        // Kept are 4,096 units, which are 12,288 bytes: the byte length must not decide where the
        // cut falls.
        QTest::newRow("three-byte characters across the bound") << QString(5000, QChar(0x20ac)) << QString(4096, QChar(0x20ac));
        QTest::newRow("pair across the bound") << a4095 + pair + QStringLiteral("b") << a4095;
        // Here the pair takes units 4,095 and 4,096 and just fits, unlike in the row above.
        QTest::newRow("pair before the bound") << QString(4094, QLatin1Char('a')) + pair + QStringLiteral("bc")
                                               << QString(4094, QLatin1Char('a')) + pair;
        QTest::newRow("ordinary") << QString::fromUtf8("La 1 HD \u00c1lora \U0001F4FA") << QString::fromUtf8("La 1 HD \u00c1lora \U0001F4FA");
    }
    void longTextsAreCut()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const QByteArray t = text.toUtf8();
        // The text is used six times in one entry, as id, tvg-name, logo, group, name and the tail
        // of the address. The short entry "B" after it shows that reading goes on at the right
        // place.
        const QByteArray list = "#EXTM3U\n#EXTINF:-1 tvg-id=\"" + t + "\" tvg-name=\"" + t + "\" tvg-logo=\"" + t
                                + "\" group-title=\"" + t + "\"," + t + "\nhttp://h/" + t + "\n#EXTINF:-1,B\nhttp://h/b\n";
        const M3uParseResult r = _parseM3UStatic(list, QStringList(), std::nullopt);
        QVERIFY(r.ok());
        QCOMPARE(r.channels.size(), 2);
        const IptvChannelModel c = r.channels[0];
        QCOMPARE(c.name, kept);
        // The name is read twice, from the expanded model and through nameAt(), as both ways have
        // to give the same cut text; the category is checked in the same manner.
        QCOMPARE(r.channels.nameAt(0), kept);
        QCOMPARE(c.tvgName.value_or(QString()), kept);
        QCOMPARE(c.tvgId.value_or(QString()), kept);
        QCOMPARE(c.logoUrl.value_or(QString()), kept);
        QCOMPARE(c.category.value_or(QString()), kept);
        QCOMPARE(r.channels.categoryAt(0), kept);
        const QString url = QStringLiteral("http://h/") + text;
        QCOMPARE(c.streamUrl, url.left(4096).size() < url.size() && url.at(4095).isHighSurrogate() ? url.left(4095) : url.left(4096));
        QCOMPARE(r.channels.nameAt(1), QStringLiteral("B"));
    }

    void extractAttribute_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::newRow("tail of a longer key") << "#EXTINF:-1 tvg-logo=\"a\",x" << "logo" << opt("a");
        // The blank, the "=" and the quote around the key are stripped before the search.
        QTest::newRow("key cleaned") << "#EXTINF:-1 tvg-id=\"a\",x" << " tvg-id=\"" << opt("a");
        QTest::newRow("missing") << "#EXTINF:-1 tvg-id=\"a\",x" << "group-title" << opt(nullptr);
        QTest::newRow("bare stops at comma") << "#EXTINF:-1 tvg-id=abc,x" << "tvg-id" << opt("abc");
        // The tail of "x-tvg-id" matches before the real key is reached, so the value is 1.
        QTest::newRow("first match wins") << "#EXTINF:-1 x-tvg-id=1 tvg-id=2,x" << "tvg-id" << opt("1");
    }
    void extractAttribute()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QTEST(M3uParser::_extractAttribute(line, key), "value");
    }

    void youtubeList()
    {
        // The one favourite passed is the address of the fifth channel, which is why the loop
        // expects the mark at index 4 only.
        const auto list = M3uParser::_getYoutubeRecommendedChannels({QStringLiteral("youtube://channel/UCLA_DiR1FfKNvjuUpBHmylQ")});
        QCOMPARE(list.size(), 6);
        const QStringList names = {"RTVE Canal 24h", QString::fromUtf8("Euronews Español"), QString::fromUtf8("DW Español"),
                                   "Bloomberg Global News", "NASA Live TV", QString::fromUtf8("Lofi Girl (Música para relajarse)")};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(list[i].name, names[i]);
            // The addresses use a scheme of their own and not a web address, so code that plays
            // them has to recognise the prefix.
            QVERIFY(list[i].streamUrl.startsWith(QStringLiteral("youtube://channel/UC")));
            QVERIFY(list[i].logoUrl && !list[i].logoUrl->isEmpty());
            QCOMPARE(list[i].tvgId, std::nullopt);
            QCOMPARE(list[i].isFavorite, i == 4);
        }
        QCOMPARE(list[0].streamUrl, QStringLiteral("youtube://channel/UC7QZIf0dta-XPXsp9Hv4dTw"));
        QCOMPARE(list[4].category, QString::fromUtf8("Temáticos"));
        QCOMPARE(list[5].category, QString::fromUtf8("Música"));
        QCOMPARE(list[5].type, QStringLiteral("Radios"));
        QCOMPARE(list[0].category, QStringLiteral("Informativos"));
    }

    // Random lines built from the pieces that matter to the attribute rules, read by the scanner
    // and by the plain regular-expression reading: the same entries must come out.
    void sameAsRegularExpressions()
    {
        // Separators such as "=", blanks, quotes and commas are listed more than once or in
        // several forms, which makes them likelier and so yields more lines with real attributes.
        // No piece holds a line break, so an #EXTINF line stays one line.
        static const char *const pieces[] = {
            "tvg-id", "TVG-NAME", "tvg-logo", "logo", "icon", "group-title", "Group-Title", "=", "=", " ", " ",
            "  ", "\t", "\"", "\"", "'", ",", ",", "a", "b c", "x-", "-1", "http://h/x", "radio", "Punt", "#",
            "tvg-", "ico", "\"\"", "''", "S01", "/movie/", ".mp3"};
        constexpr int kPieces = int(sizeof(pieces) / sizeof(pieces[0]));
        // The fixed seed gives the same text in each run, so a failing entry can be reproduced.
        QRandomGenerator rng(1102);
        QByteArray text = "#EXTM3U\r\n";
        for (int i = 0; i < 3000; ++i) {
            QByteArray line = (i % 7 == 0) ? "#extinf:" : "#EXTINF:";
            // The upper limit is exclusive: a line gets 1 to 17 pieces.
            const int n = int(rng.bounded(1, 18));
            for (int k = 0; k < n; ++k)
                line += pieces[rng.bounded(kPieces)];
            // The three line ends take turns, so CRLF, LF and a lone CR are mixed within one list.
            text += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
            // After every fifth #EXTINF line an option line stands before the address; the pending
            // values must survive it.
            if (i % 5 == 0)
                text += "#EXTVLCOPT:x=1\n";
            // The fixed start keeps the address from being taken for an option line, even when the
            // random piece is "#".
            text += "http://h/" + QByteArray::number(i) + pieces[rng.bounded(kPieces)] + "\n";
        }
        const auto ours = parse(text);
        const auto reference = referenceParse(QString::fromUtf8(text));
        QCOMPARE(ours.size(), reference.size());
        for (qsizetype i = 0; i < ours.size(); ++i) {
            if (!(ours[i] == reference[i]))
                QFAIL(qPrintable(QStringLiteral("entry %1 differs:\n%2\n%3").arg(i).arg(
                    QString::fromUtf8(ours[i].toJsonText()), QString::fromUtf8(reference[i].toJsonText()))));
        }
        // Guards against a generator that yields next to nothing: two nearly empty lists would
        // also be equal.
        QVERIFY(ours.size() > 2500);
    }

    // Big lists are read in pieces side by side. Cutting a list at every possible line feed must
    // give the very same entries: an entry whose address, options or blank lines fall after a
    // cut, foreign groups of the DTT lists, favourites and the extra channel at the end.
    void piecesGiveTheSameEntries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<QString>>("playlistUrl");
        // Three entries come out for an ordinary list: "A", "France 24" and "Radio Uno". The
        // others have no address of their own, because another #EXTINF line or the end follows. As
        // the provider's TV list it loses "France 24" and gains the extra channel, so the count is
        // three again. The address of "A" ends in a lone CR, which ends the line but is no line
        // feed to cut at.
        const QByteArray mixed =
            "\xef\xbb\xbf#EXTM3U\r\n"
            "http://h/orphan\n"
            "#EXTINF:-1 tvg-id=\"a\" tvg-name=\"A\" group-title=\"Cine\",A\r\n"
            "\r\n"
            "#EXTVLCOPT:http-user-agent=x\n"
            "\n"
            "http://h/a.mp4\r"
            "#EXTINF:-1 group-title=\"FR: Info\" tvg-logo='l',France 24\n"
            "http://h/fr\n"
            "#EXTINF:-1,\xc3\x80 Punt HD\n"
            "#EXTINF:-1 logo=x icon=y,Radio Uno\n"
            "#KODIPROP:a=b\n"
            "  http://h/radio/1  \n"
            "http://h/again\n"
            "#EXTINF:-1 group-title=\"Series\",Show S01E02\n"
            "#EXTINF:-1,last without address\n";
        QTest::newRow("any list") << mixed << std::optional<QString>();
        QTest::newRow("DTT TV list") << mixed << std::optional<QString>(kDttTvList);
    }
    void piecesGiveTheSameEntries()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<QString>, playlistUrl);
        const QSet<QString> favorites = {QStringLiteral("http://h/a.mp4"), QStringLiteral("http://h/radio/1")};
        // A piece size above the text size keeps the list whole. This result is first checked
        // against the reference, so that the loop can then use it as the expected value.
        const M3uParseResult whole = M3uParser::_parseM3UInPieces(text, favorites, playlistUrl, text.size() + 1, kDtt);
        QVERIFY(whole.ok());
        QCOMPARE(whole.channels, referenceParseWithRules(text, favorites, playlistUrl));
        // Sizes from one byte up to the whole text move the cuts through the list, so they also
        // fall between an #EXTINF line and its address, where the pending values have to cross
        // from one piece to the next.
        for (qsizetype pieceBytes = 1; pieceBytes <= text.size(); ++pieceBytes) {
            const M3uParseResult cut = M3uParser::_parseM3UInPieces(text, favorites, playlistUrl, pieceBytes, kDtt);
            QVERIFY(cut.ok());
            if (cut.channels != whole.channels)
                QFAIL(qPrintable(QStringLiteral("pieces of %1 bytes give other entries").arg(pieceBytes)));
        }
    }

    void invalidUtf8InALaterPieceNamesItsOffset()
    {
        QByteArray text;
        for (int i = 0; i < 50; ++i)
            text += "#EXTINF:-1,Canal " + QByteArray::number(i) + "\nhttp://h/" + QByteArray::number(i) + "\n";
        // "#EXTINF:-1," has 11 characters and "X" is the twelfth, so the bad byte is at offset 12
        // of the line added next.
        const qsizetype badAt = text.size() + 12;
        text += "#EXTINF:-1,X\xff\nhttp://h/x\n";
        // With pieces of about 64 bytes the bad byte lies many pieces into the text. The error
        // must still count from the start of the whole list and not from the start of its piece.
        const M3uParseResult r = M3uParser::_parseM3UInPieces(text, {}, std::nullopt, 64);
        QVERIFY(!r.ok());
        QVERIFY(r.channels.isEmpty());
        QCOMPARE(r.error, QStringLiteral("Invalid UTF-8 at byte %1").arg(badAt));
    }

    // A big list read in the background is cut into pieces that need more workers; with every
    // other worker busy, the parse must still finish (the waiting worker reads pieces itself).
    void bigBackgroundParseWithBusyWorkers()
    {
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + "\" group-title=\"G" + QByteArray::number(i % 7)
                    + "\",Canal " + QByteArray::number(i) + "\r\nhttp://h/live/u/p/" + QByteArray::number(i) + ".ts\r\n";
        QVERIFY(text.size() > 1024 * 1024); // several pieces
        QThreadPool *pool = QThreadPool::globalInstance();
        const int oldMax = pool->maxThreadCount();
        // Two workers: one is blocked by the semaphore below, the other runs the parse. No worker
        // is left for the pieces, so waiting for one to become free would never end.
        pool->setMaxThreadCount(2);
        QSemaphore release;
        QFuture<void> busy = QtConcurrent::run([&release] { release.acquire(); });
        QFuture<M3uParseResult> f = M3uParser::parseInBackground(text, {QStringLiteral("http://h/live/u/p/19999.ts")}, std::nullopt);
        // Waits with a limit instead of waitForFinished(), so a deadlock becomes a failed check
        // and not a run that hangs.
        const bool finished = waitUntil([&] { return f.isFinished(); }, 60000);
        // The clean-up comes before the QVERIFY below, because a failing QVERIFY leaves the slot
        // at once. The blocked worker would then still be using a semaphore that is gone, and the
        // shared pool would keep its limit of two for later slots.
        release.release();
        busy.waitForFinished();
        pool->setMaxThreadCount(oldMax);
        QVERIFY(finished);
        const M3uParseResult r = f.result();
        QCOMPARE(r.channels.size(), 20000);
        QCOMPARE(r.channels[12345].name, QStringLiteral("Canal 12345"));
        // 12345 = 7 * 1763 + 4, hence "G4".
        QCOMPARE(r.channels[12345].category, QStringLiteral("G4"));
        QVERIFY(r.channels[19999].isFavorite);
        // The same text read with a piece size equal to its length must give an equal list, so
        // neither the order nor a favourite may depend on how the workers were scheduled.
        QCOMPARE(r.channels, M3uParser::_parseM3UInPieces(text, {QStringLiteral("http://h/live/u/p/19999.ts")}, std::nullopt,
                                                          text.size()).channels);
    }

    void backgroundParse()
    {
        // The text and the favourites are temporaries that are gone after this statement, possibly
        // before a worker starts, so the parse must hold its own copies.
        QFuture<M3uParseResult> f = M3uParser::parseInBackground("#EXTINF:-1,A\nhttp://h/a\n", {QStringLiteral("http://h/a")}, std::nullopt);
        f.waitForFinished();
        const M3uParseResult r = f.result();
        QVERIFY(r.ok());
        QCOMPARE(r.channels.size(), 1);
        QVERIFY(r.channels[0].isFavorite);
    }
};

QTEST_GUILESS_MAIN(TestM3uParser)
#include "tst_m3u_parser.moc"
