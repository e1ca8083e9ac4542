// The player screen's index over a parsed list: rows grouped by the list's category keys must
// give the same views as grouping every entry by its category text.
#include "apps/iptv_player/parsing/m3u_parser.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <QtTest>
#include <map>

namespace {
// type -> category -> rows, from whole entries.
using Reference = std::map<QString, std::map<QString, QVector<int>>>;

Reference referenceOf(const IptvChannelList &list)
{
    Reference out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const IptvChannelModel c = list.at(i);
        const QString category = c.category.value_or(QStringLiteral("Otros"));
        out[c.type][category].append(int(i));
        out[QString()][category].append(int(i)); // the whole list
    }
    return out;
}

void compareView(const PlayerScreenChannelIndex::View &view, const std::map<QString, QVector<int>> &expected)
{
    QStringList names;
    int total = 0;
    for (const auto &[category, rows] : expected) {
        QVERIFY2(view.byCategory.contains(category), qPrintable(category));
        QCOMPARE(*view.byCategory.value(category), rows);
        names << category;
        total += int(rows.size());
    }
    QCOMPARE(view.byCategory.size(), qsizetype(expected.size()));
    QCOMPARE(view.all->size(), total);
    QStringList shown = view.categories;
    std::sort(shown.begin(), shown.end());
    std::sort(names.begin(), names.end());
    QCOMPARE(shown, names);
}
} // namespace

class TestPlayerScreenChannelIndex : public QObject
{
    Q_OBJECT
private slots:
    void groupsAsTheCategoryTexts()
    {
        QByteArray text = "#EXTM3U\n";
        const char *groups[] = {"Deportes", "Cine", "Deportes", "", "Noticias", "Cine"};
        for (int i = 0; i < 60; ++i) {
            const QByteArray group = groups[i % 6];
            text += "#EXTINF:-1" + (group.isEmpty() ? QByteArray() : " group-title=\"" + group + "\"") + ",Canal "
                    + QByteArray::number(i) + (i % 7 == 0 ? " Radio" : "") + "\nhttp://h/" + (i % 5 == 0 ? "movie/" : "live/")
                    + QByteArray::number(i) + ".ts\n";
        }
        // Tiny pieces: one category text has keys of its own in every piece.
        const M3uParseResult parsed = M3uParser::_parseM3UInPieces(text, {}, std::nullopt, 200);
        QVERIFY(parsed.ok());
        IptvChannelList list = parsed.channels;
        // A replaced entry with another category and a record without one.
        IptvChannelModel moved = list.at(4);
        moved.category = QStringLiteral("Cine");
        list = list.replaced(moved);
        IptvChannelModel extra;
        extra.name = QStringLiteral("Extra");
        extra.streamUrl = QStringLiteral("http://h/extra");
        list.append(extra);

        const PlayerScreenChannelIndex index(list);
        const Reference expected = referenceOf(list);
        compareView(index.allView(), expected.at(QString()));
        for (const QString &type : {IptvChannelModel::kTypeLive, IptvChannelModel::kTypeMovies, IptvChannelModel::kTypeRadios})
            compareView(index.typeView(type), expected.at(type));
        QCOMPARE(index.lowerName(7), QStringLiteral("canal 7 radio"));
        QCOMPARE(index.allView().categories.last(), QStringLiteral("Otros"));
    }

    // An index built ahead on a worker thread is handed over once, and only for its own list.
    void preparedIndexIsTakenOnceForItsList()
    {
        QByteArray text = "#EXTM3U\n";
        for (int i = 0; i < 500; ++i)
            text += "#EXTINF:-1 group-title=\"G" + QByteArray::number(i % 9) + "\",Canal " + QByteArray::number(i) + "\nhttp://h/live/"
                    + QByteArray::number(i) + ".ts\n";
        const IptvChannelList list = M3uParser::_parseM3UStatic(text, QStringList(), std::nullopt).channels;
        const IptvChannelList other = M3uParser::_parseM3UStatic(text, QStringList(), std::nullopt).channels;
        QVERIFY(!list.isSharedWith(other));

        PlayerScreenChannelIndex::prepare(list);
        QVERIFY(!PlayerScreenChannelIndex::take(other)); // another list: nothing
        const auto index = PlayerScreenChannelIndex::take(list);
        QVERIFY(index);
        QVERIFY(index->channels().isSharedWith(list));
        compareView(index->allView(), referenceOf(list).at(QString()));
        QVERIFY(!PlayerScreenChannelIndex::take(list)); // handed over once
    }
};

QTEST_GUILESS_MAIN(TestPlayerScreenChannelIndex)
#include "tst_player_screen_channel_index.moc"
