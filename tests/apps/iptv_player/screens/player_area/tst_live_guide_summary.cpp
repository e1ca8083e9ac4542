// The now/next cards of the live pane: choice of programmes, progress in whole
// minutes, and the fallback texts.
#include "apps/iptv_player/screens/live_guide_summary.h"
#include "test_helpers.h"

#include <QtTest/QtTest>

namespace {
// Feeds small programme lists to LiveGuideSummary::compute() with a fixed moment as "now" and
// checks the chosen programmes, the progress and the card texts. Since the time is passed in,
// results do not depend on the machine's clock. The data-driven tests pair a table of rows with
// the function that runs once per row; the text tests compare whole Spanish strings.
const QDateTime kNow(QDate(2026, 3, 10), QTime(20, 30, 0));

// Times are minutes relative to kNow, negative for the past: prog("A", -30, 30) runs from 20:00 to
// 21:00.
IptvEpgProgram prog(const QString &title, int startMin, int stopMin, const QString &desc = QStringLiteral("d"))
{
    IptvEpgProgram p;
    p.title = title;
    p.description = desc;
    p.start = kNow.addSecs(qint64(startMin) * 60);
    p.stop = kNow.addSecs(qint64(stopMin) * 60);
    return p;
}
} // namespace

class TestLiveGuideSummary : public QObject
{
    Q_OBJECT
private slots:
    void choosesProgrammes_data()
    {
        QTest::addColumn<QList<IptvEpgProgram>>("programs");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::newRow("none") << QList<IptvEpgProgram>{} << "" << "";
        QTest::newRow("simple") << QList<IptvEpgProgram>{prog("A", -30, 30), prog("B", 30, 90)} << "A" << "B";
        // A (20:00 to 21:00) and B (20:20 to 20:40) both contain 20:30; B is taken because it
        // comes later in the list.
        QTest::newRow("two cover now: later in list wins")
            << QList<IptvEpgProgram>{prog("A", -30, 30), prog("B", -10, 10), prog("C", 40, 50)} << "B" << "C";
        QTest::newRow("unsorted: earliest future")
            << QList<IptvEpgProgram>{prog("Late", 120, 180), prog("Soon", 10, 20), prog("Now", -5, 10)} << "Now" << "Soon";
        // Both start at 20:40. For the next programme the first in the list is kept, the opposite
        // of the tie rule for the current one.
        QTest::newRow("equal starts: first in list")
            << QList<IptvEpgProgram>{prog("X", 10, 20), prog("Y", 10, 30)} << "" << "X";
        // "Ended" stops exactly at now and no longer counts. "Starts" begins exactly at now, so it
        // is current and must not also appear as next.
        QTest::newRow("stop is exclusive") << QList<IptvEpgProgram>{prog("Ended", -60, 0), prog("Starts", 0, 60)} << "Starts" << "";
        QTest::newRow("only past") << QList<IptvEpgProgram>{prog("Old", -90, -30)} << "" << "";
    }
    void choosesProgrammes()
    {
        QFETCH(QList<IptvEpgProgram>, programs);
        QFETCH(QString, current);
        QFETCH(QString, next);
        const auto s = LiveGuideSummary::compute(programs, "La 1", kNow);
        // A missing programme is compared as an empty title, which is why the table uses "" for
        // none.
        QCOMPARE(s.current ? s.current->title : QString(), current);
        QCOMPARE(s.next ? s.next->title : QString(), next);
    }

    void progressInWholeMinutes_data()
    {
        QTest::addColumn<int>("startSecs");
        QTest::addColumn<int>("stopSecs");
        QTest::addColumn<double>("expected");
        // Elapsed time and length are both cut to whole minutes before dividing: 3599 s are 59
        // minutes, 3600 s are 60.
        QTest::newRow("59:59 of 60 min") << -3599 << 1 << 59.0 / 60.0;
        QTest::newRow("half") << -1800 << 1800 << 0.5;
        QTest::newRow("just started") << 0 << 3600 << 0.0;
        // 59 s are zero whole minutes long, so the result must be 0.0 and not a division by zero.
        QTest::newRow("shorter than a minute") << -30 << 29 << 0.0;
        // The length is one whole minute but 59 s elapsed count as none: 0 / 1.
        QTest::newRow("one minute, 59 s in") << -59 << 1 << 0.0;
    }
    void progressInWholeMinutes()
    {
        QFETCH(int, startSecs);
        QFETCH(int, stopSecs);
        QFETCH(double, expected);
        IptvEpgProgram p;
        p.title = "P";
        p.start = kNow.addSecs(startSecs);
        p.stop = kNow.addSecs(stopSecs);
        QCOMPARE(LiveGuideSummary::compute({p}, "C", kNow).progress, expected);
    }

    void textsWithGuide()
    {
        const auto s = LiveGuideSummary::compute({prog("Telediario", -30, 30, "Noticias"), prog("Cine", 30, 150)}, "La 1", kNow);
        QCOMPARE(s.nowTitle, QString("Telediario"));
        QCOMPARE(s.nowDescription, QString("Noticias"));
        QCOMPARE(s.nowTime, QString("20:00 - 21:00"));
        QCOMPARE(s.nextHeading, QString("A CONTINUACIÓN (21:00)"));
        QCOMPARE(s.nextTitle, QString("Cine"));
        QCOMPARE(s.nextTime, QString("21:00 - 23:00"));
    }

    void emptyDescriptionNamesTheChannel()
    {
        const auto s = LiveGuideSummary::compute({prog("Telediario", -30, 30, "")}, "La 1", kNow);
        QCOMPARE(s.nowDescription, QString("Emisión en directo del canal La 1."));
    }

    void textsWithoutGuide()
    {
        // The seconds are dropped, not rounded: 07:05:59 appears as 07:05, with a leading zero.
        const auto s = LiveGuideSummary::compute({}, "La 1", QDateTime(QDate(2026, 3, 10), QTime(7, 5, 59)));
        QCOMPARE(s.nowTitle, QString("Emisión en Directo: La 1"));
        QCOMPARE(s.nowDescription,
                 QString("Transmisión en directo del canal La 1. Sin información de guía detallada para esta emisión."));
        QCOMPARE(s.nowTime, QString("07:05 (En directo)"));
        QCOMPARE(s.nextHeading, QString("A CONTINUACIÓN"));
        QCOMPARE(s.nextTitle, QString("No hay información del siguiente programa"));
        QCOMPARE(s.nextTime, QString("--:--"));
        QCOMPARE(s.progress, 0.0);
        QCOMPARE(s.toMap().value("hasCurrent").toBool(), false);
    }
};

int main(int argc, char **argv)
{
    // Done before the application object exists, so that nothing created later starts out with the
    // user's real directories.
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestLiveGuideSummary t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_live_guide_summary.moc"
