// The list a parsed playlist becomes: entries read from the file's bytes on demand, shared on
// copy, replaced per copy.
#include "apps/iptv_player/models/iptv_channel_list.h"
#include "apps/iptv_player/parsing/m3u_parser.h"

#include <QtTest>

namespace {
const QByteArray kList = "#EXTM3U\r\n"
                         "#EXTINF:-1 tvg-id=\"id1\" tvg-name=\"Uno \xe2\x82\xac \xf0\x9f\x93\xba\" tvg-logo=\"L1\" "
                         "group-title=\"Deportes\",Uno \xe2\x82\xac \xf0\x9f\x93\xba\r\n"
                         "http://h/live/1.ts\r\n"
                         "#EXTINF:-1 tvg-name=Otro,Dos\nhttp://h/movie/2.mp4\n"
                         "#EXTINF:-1 group-title=\"Deportes\"\nhttp://h/live/1.ts\n"
                         "#EXTINF:-1 group-title=\"Radio\",Tres\nhttp://h/3.mp3\n";

IptvChannelList parse(const QByteArray &text, const QStringList &favorites = {})
{
    const M3uParseResult r = M3uParser::_parseM3UStatic(text, favorites, std::nullopt);
    return r.channels;
}

IptvChannelModel record(const char *name, const char *url)
{
    IptvChannelModel m;
    m.name = QString::fromUtf8(name);
    m.streamUrl = QString::fromUtf8(url);
    return m;
}
} // namespace

class TestIptvChannelList : public QObject
{
    Q_OBJECT
private slots:
    void entriesAreReadFromTheFile()
    {
        const IptvChannelList list = parse(kList, {QStringLiteral("http://h/3.mp3")});
        QCOMPARE(list.size(), 4);
        const QString uno = QString::fromUtf8("Uno \xe2\x82\xac \xf0\x9f\x93\xba");
        QCOMPARE(list.at(0), (IptvChannelModel{uno, "http://h/live/1.ts", "L1", "Deportes", "Live TV", false, "id1", uno}));
        QCOMPARE(list.at(1), (IptvChannelModel{"Dos", "http://h/movie/2.mp4", std::nullopt, "Otros", "Movies", false,
                                               std::nullopt, "Otro"}));
        QCOMPARE(list.at(2).name, QStringLiteral("Canal sin nombre"));
        QCOMPARE(list.at(3).type, IptvChannelModel::kTypeRadios);
        QVERIFY(list.at(3).isFavorite);
        // Single fields read the same as the whole entry.
        for (qsizetype i = 0; i < list.size(); ++i) {
            const IptvChannelModel m = list.at(i);
            QCOMPARE(list.nameAt(i), m.name);
            QCOMPARE(list.streamUrlAt(i), m.streamUrl);
            QCOMPARE(list.categoryAt(i), m.category.value());
            QCOMPARE(list.typeAt(i), m.type);
            QCOMPARE(list.isFavoriteAt(i), m.isFavorite);
        }
        QCOMPARE(list.toList().size(), 4);
        QCOMPARE(list, list.toList());
    }

    // The list shares the caller's bytes; a caller that changes or drops them afterwards must
    // not change the list, and an entry read from the list outlives it.
    void theListOwnsWhatItReads()
    {
        QByteArray text = kList;
        IptvChannelModel kept;
        {
            const IptvChannelList list = parse(text);
            text.fill('x');
            text.clear();
            QCOMPARE(list.nameAt(1), QStringLiteral("Dos"));
            kept = list.at(0);
        }
        QCOMPARE(kept.streamUrl, QStringLiteral("http://h/live/1.ts"));
        kept.name.append(QStringLiteral(" HD"));
        QVERIFY(kept.name.endsWith(QStringLiteral(" HD")));

        // Bytes only lent to the parser are copied.
        QByteArray lent(kList.constData(), kList.size()); // its own buffer, changed in place below
        const IptvChannelList list = parse(QByteArray::fromRawData(lent.constData(), lent.size()));
        lent.fill('x');
        QCOMPARE(list.nameAt(1), QStringLiteral("Dos"));
    }

    void replacingChangesOnlyThatCopy()
    {
        const IptvChannelList list = parse(kList);
        IptvChannelList withExtra = list;
        withExtra.append(record("Extra", "http://h/live/1.ts"));

        const IptvChannelModel favorite = withExtra.at(0).copyWith(true);
        const IptvChannelList after = withExtra.replaced(favorite);
        // Every entry with that URL: two parsed rows and the appended record.
        QCOMPARE(after.isFavoriteAt(0), true);
        QCOMPARE(after.isFavoriteAt(2), true);
        QCOMPARE(after.at(4), favorite);
        QCOMPARE(after.isFavoriteAt(1), false);
        QCOMPARE(withExtra.isFavoriteAt(0), false); // the copy it came from is unchanged
        QCOMPARE(withExtra.at(4).name, QStringLiteral("Extra"));
        QVERIFY(after.sharesEntriesWith(withExtra));
        QVERIFY(!after.isSharedWith(withExtra));
        QCOMPARE(after.rowsThatMayDifferFrom(withExtra), (QList<qsizetype>{0, 2, 4}));

        // Nothing with that URL: the very same list.
        const IptvChannelList same = list.replaced(record("None", "http://h/none"));
        QVERIFY(same.isSharedWith(list));
        QVERIFY(same.rowsThatMayDifferFrom(list).isEmpty());
        // Another parse of the same text is equal but not the same entries.
        const IptvChannelList again = parse(kList);
        QCOMPARE(again, list);
        QVERIFY(!again.sharesEntriesWith(list));
    }

    void findsStreamUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<qsizetype>("from");
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("first") << QStringLiteral("http://h/live/1.ts") << qsizetype(0) << qsizetype(0);
        QTest::newRow("next one") << QStringLiteral("http://h/live/1.ts") << qsizetype(1) << qsizetype(2);
        QTest::newRow("in the records") << QStringLiteral("http://h/live/1.ts") << qsizetype(3) << qsizetype(4);
        QTest::newRow("a prefix is not it") << QStringLiteral("http://h/live/1") << qsizetype(0) << qsizetype(-1);
        QTest::newRow("case counts") << QStringLiteral("HTTP://h/3.mp3") << qsizetype(0) << qsizetype(-1);
        QTest::newRow("lone surrogate") << (QStringLiteral("http://h/") + QChar(0xd800)) << qsizetype(0) << qsizetype(-1);
    }
    void findsStreamUrls()
    {
        QFETCH(QString, url);
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, expected);
        IptvChannelList list = parse(kList);
        list.append(record("Extra", "http://h/live/1.ts"));
        QCOMPARE(list.indexOfStreamUrl(url, from), expected);
    }

    // Many addresses at once find what one-by-one lookups find: parsed rows, replaced rows,
    // appended records, repeated addresses (the first row), and nothing for near misses.
    void findsManyStreamUrlsAtOnce()
    {
        IptvChannelList list = parse(kList);
        list.append(record("Extra", "http://h/extra.ts"));
        list.append(record("Again", "http://h/live/1.ts"));
        list = list.replaced(list.at(1).copyWith(true)); // row 1 is now held as a record
        const QList<QString> urls{QStringLiteral("http://h/live/1.ts"), QStringLiteral("http://h/movie/2.mp4"),
                                  QStringLiteral("http://h/3.mp3"), QStringLiteral("http://h/extra.ts"),
                                  QStringLiteral("http://h/live/1"), QStringLiteral("HTTP://h/3.mp3"),
                                  QStringLiteral("http://h/") + QChar(0xd800), QString()};
        QHash<QString, int> expected;
        for (const QString &url : urls)
            if (const qsizetype row = list.indexOfStreamUrl(url); row >= 0)
                expected.insert(url, int(row));
        QCOMPARE(expected.size(), 4);
        QCOMPARE(list.firstRowsOfStreamUrls(urls), expected);
        QVERIFY(list.firstRowsOfStreamUrls({}).isEmpty());
    }

    // Entries too big for the compact form (a line of 64 KiB or more, more group titles than 16
    // bits count) are kept whole aside and read the same; their texts, the address too, come cut
    // to the bound of a line of text.
    void bigEntriesReadTheSame()
    {
        const QByteArray longName(70000, 'n');
        const QByteArray longUrl = "http://h/" + QByteArray(70000, 'u');
        const QString cutName = QString::fromLatin1(longName.left(4096));
        const QString cutUrl = QString::fromLatin1(longUrl.left(4096));
        QByteArray text = "#EXTINF:-1 tvg-id=\"a\",Corto\nhttp://h/1\n"
                          "#EXTINF:-1 tvg-id=\"b\" tvg-logo=\"L\"," + longName + "\nhttp://h/2\n"
                          "#EXTINF:-1 tvg-name=\"c\",Largo\n" + longUrl + "\n"
                          "#EXTINF:-1,Fin\nhttp://h/4\n";
        const IptvChannelList list = parse(text, {cutUrl});
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(0).tvgId, QStringLiteral("a"));
        QCOMPARE(list.nameAt(1), cutName);
        QCOMPARE(list.at(1).logoUrl, QStringLiteral("L"));
        QCOMPARE(list.at(1).tvgId, QStringLiteral("b"));
        QCOMPARE(list.streamUrlAt(2), cutUrl);
        QCOMPARE(list.at(2).tvgName, QStringLiteral("c"));
        QVERIFY(list.isFavoriteAt(2));
        QCOMPARE(list.indexOfStreamUrl(cutUrl), 2);
        QCOMPARE(list.at(3).streamUrl, QStringLiteral("http://h/4"));

        QByteArray groups;
        constexpr int kGroups = 66000;
        for (int i = 0; i < kGroups; ++i)
            groups += "#EXTINF:-1 group-title=\"G" + QByteArray::number(i) + "\",C" + QByteArray::number(i) + "\nhttp://h/" + QByteArray::number(i) + "\n";
        const M3uParseResult r = M3uParser::_parseM3UInPieces(groups, {}, std::nullopt, groups.size() + 1); // one piece
        QCOMPARE(r.channels.size(), kGroups);
        for (int i : {0, 65533, 65534, 65535, kGroups - 1}) {
            QCOMPARE(r.channels.categoryAt(i), QStringLiteral("G%1").arg(i));
            QCOMPARE(r.channels.at(i).name, QStringLiteral("C%1").arg(i));
        }
    }

    void recordsOnly()
    {
        const IptvChannelList list{record("A", "http://a"), record("B", "http://b")};
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.categoryAt(0), QStringLiteral("Otros"));
        QStringList names;
        for (const IptvChannelModel &m : list)
            names << m.name;
        QCOMPARE(names, QStringList({"A", "B"}));
        const IptvChannelList changed = list.replaced(record("B2", "http://b"));
        QCOMPARE(changed.nameAt(1), QStringLiteral("B2"));
        QCOMPARE(list.nameAt(1), QStringLiteral("B"));
        QCOMPARE(changed.rowsThatMayDifferFrom(list), (QList<qsizetype>{0, 1}));
        QVERIFY(IptvChannelList().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIptvChannelList)
#include "tst_iptv_channel_list.moc"
