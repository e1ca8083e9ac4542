// A guide key's programme list: sorted by start, bounded in length (a broken or hostile source
// may list a million programmes for one channel), with the right programmes kept around the time
// the guide was read, and its entries made with the right times and texts.
#include "apps/iptv_player/parsing/epg_guide.h"

#include <QtTest>

namespace {
constexpr qint64 kMinute = 60000;
constexpr qint64 kT0 = 1797501600000; // start of the first programme

// `count` programmes of `minutes` each, back to back from kT0 (or with a one-minute gap after
// each when `gaps`), titled "P<i>", added in the given order.
std::shared_ptr<EpgGuide> guideWith(int count, int minutes, qint64 nowMs, bool reversed = false, bool gaps = false)
{
    EpgGuide::Builder builder;
    const int key = builder.keyFor(QStringLiteral("k"));
    const qint64 step = (minutes + (gaps ? 1 : 0)) * kMinute;
    for (int n = 0; n < count; ++n) {
        const int i = reversed ? count - 1 - n : n;
        const QByteArray title = "P" + QByteArray::number(i);
        EpgGuide::Programme p;
        p.startMs = kT0 + i * step;
        p.stopMs = p.startMs + minutes * kMinute;
        p.titleOffset = quint32(builder.text().size());
        p.titleLength = quint32(title.size());
        builder.text() += title;
        p.descLength = EpgGuide::Programme::kNoDescription;
        builder.addProgramme(key, p);
    }
    return builder.finish(nowMs);
}
} // namespace

class TstEpgGuideLists : public QObject
{
    Q_OBJECT
private slots:
    void longListsAreBounded_data()
    {
        const int max = EpgGuide::kMaxProgrammesPerKey;
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<int>("first"); // the first programme kept (its number)
        QTest::addColumn<int>("kept");
        const qint64 tenMinutes = 10 * kMinute; // the programmes' length
        QTest::newRow("short list, all kept") << 50 << kT0 + 40 * tenMinutes << false << 0 << 50;
        QTest::newRow("exactly the bound") << max << kT0 + qint64(max) * tenMinutes << false << 0 << max;
        QTest::newRow("read before it starts") << 100000 << kT0 - kMinute << false << 0 << max;
        QTest::newRow("read in the middle: from the running one") << 100000 << kT0 + 50000 * tenMinutes + 5 * kMinute << false << 50000 << max;
        QTest::newRow("read as one ends: the next one") << 100000 << kT0 + 50000 * tenMinutes << false << 50000 << max;
        QTest::newRow("read near the end: the last ones") << 100000 << kT0 + (100000 - 10) * tenMinutes << false << 100000 - max << max;
        QTest::newRow("read after it all: the last ones") << 100000 << kT0 + 200000 * tenMinutes << false << 100000 - max << max;
        QTest::newRow("given in reverse: sorted first") << 3 * max << kT0 + qint64(max) * tenMinutes + kMinute << true << max << max;
    }
    void longListsAreBounded()
    {
        QFETCH(int, count);
        QFETCH(qint64, now);
        QFETCH(bool, reversed);
        QFETCH(int, first);
        QFETCH(int, kept);
        const auto guide = guideWith(count, 10, now, reversed);
        QCOMPARE(guide->programmeCount(), kept);
        QCOMPARE(guide->programmeCountForKey(0), kept);
        const QList<IptvEpgProgram> list = guide->programsForKey(QStringLiteral("k"));
        QCOMPARE(list.size(), kept);
        QCOMPARE(list.first().title, QStringLiteral("P%1").arg(first));
        QCOMPARE(list.last().title, QStringLiteral("P%1").arg(first + kept - 1));
        for (int i = 1; i < list.size(); ++i)
            QVERIFY(list[i - 1].start < list[i].start);
    }

    // Entries carry their own instants in local time, back to back or with gaps between them.
    void entriesHaveTheirTimes_data()
    {
        QTest::addColumn<bool>("gaps");
        QTest::newRow("back to back") << false;
        QTest::newRow("with gaps") << true;
    }
    void entriesHaveTheirTimes()
    {
        QFETCH(bool, gaps);
        const auto guide = guideWith(5, 30, kT0, false, gaps);
        const QList<IptvEpgProgram> list = guide->programsForKey(QStringLiteral("k"));
        QCOMPARE(list.size(), 5);
        const qint64 step = (30 + (gaps ? 1 : 0)) * kMinute;
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(list[i].title, QStringLiteral("P%1").arg(i));
            QCOMPARE(list[i].description, IptvEpgProgram::kNoDescription);
            QCOMPARE(list[i].start.toMSecsSinceEpoch(), kT0 + i * step);
            QCOMPARE(list[i].stop.toMSecsSinceEpoch(), kT0 + i * step + 30 * kMinute);
            QCOMPARE(list[i].start.timeSpec(), Qt::LocalTime);
            QCOMPARE(list[i].stop.timeSpec(), Qt::LocalTime);
        }
    }
};

QTEST_GUILESS_MAIN(TstEpgGuideLists)
#include "tst_epg_guide_lists.moc"
