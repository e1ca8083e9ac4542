// The programme guide without a display: window geometry and cell spans, the key table, the
// programme dialog's record button, the time format, and the rows model over index rows with
// its cell cache and marker updates.
#include "apps/iptv_player/screens/live_guide_summary.h"
#include "apps/iptv_player/screens/player/guide_grid.h"
#include "apps/iptv_player/screens/player/guide_rows_model.h"
#include "core/utils/detached_task.h"
#include "guide_xmltv.h"
#include "loopback_http_server.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace GuideGrid;

namespace {
// With now at 20:00 the window runs from 18:00 to 02:00, 480 minutes, and the now line stands 120
// minutes into it. The expected numbers below rest on this.
const QDateTime kNow(QDate(2026, 3, 10), QTime(20, 0));

IptvEpgProgram programme(const QString &title, const QDateTime &start, qint64 seconds)
{
    IptvEpgProgram p;
    p.title = title;
    p.start = start;
    p.stop = start.addSecs(seconds);
    return p;
}
} // namespace

Q_DECLARE_METATYPE(PlayerFocus::Target)

class TestGuide : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<qreal>("screen");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("perMinute");
        QTest::addColumn<qreal>("offset");
        // The grid has a minimum width: 1440 px over 480 minutes is 3 px a minute. The now line is
        // then at 120 x 3 = 360, and the initial offset of 10 leaves it 350 px from the left edge.
        QTest::newRow("narrow keeps 1440") << 1280.0 << 1440.0 << 3.0 << 10.0;
        // Above the minimum the width follows the screen: 1584 / 480 = 3.3 px a minute, the now
        // line is at 396, and 396 - 350 = 46.
        QTest::newRow("1920") << 1920.0 << 1584.0 << 3.3 << 46.0;
    }
    void geometry()
    {
        QFETCH(qreal, screen);
        QFETCH(qreal, width);
        QFETCH(qreal, perMinute);
        QFETCH(qreal, offset);
        const Geometry g = geometryFor(screen);
        QCOMPARE(g.width, width);
        QCOMPARE(g.pixelsPerMinute, perMinute);
        QCOMPARE(g.initialOffset(), offset);
    }

    void cellSpans_data()
    {
        QTest::addColumn<qint64>("startMs"); // from the window start
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<qreal>("left");
        QTest::addColumn<qreal>("width"); // -1: no cell
        // At 3 px a minute 90 s is 4.5 px, under the 5 px a cell needs, although the programme
        // does lie in the window. The 2 minutes of the next row make 6 px and pass.
        QTest::newRow("90 s is hidden") << qint64(600000) << qint64(90000) << true << 0.0 << -1.0;
        QTest::newRow("2 min is 6 px") << qint64(600000) << qint64(120000) << true << 30.0 << 6.0;
        // Clipped to the window before it is measured: it starts 30 minutes early and lasts 60, so
        // 30 minutes remain, 90 px from the left edge.
        QTest::newRow("started before: left edge") << qint64(-1800000) << qint64(3600000) << true << 0.0 << 90.0;
        QTest::newRow("ends after: right edge") << qint64(470 * 60000) << qint64(3600000) << true << 1410.0 << 30.0;
        // The 5 px limit applies to the clipped width: one minute is left before the window ends,
        // which is 3 px, however long the programme is.
        QTest::newRow("under 5 px at the right edge") << qint64(479 * 60000) << qint64(3600000) << true << 0.0 << -1.0;
        // Both ends drop their milliseconds before the conversion: 59.9 s counts as 59 s, giving
        // 59 / 60 x 3 = 2.95 px, and 659.9 s counts as 659 s, so the width is still 30 px.
        QTest::newRow("whole seconds, truncated") << qint64(59900) << qint64(600000) << true << 2.95 << (659.0 - 59.0) / 60 * 3;
        // Touching an edge is not being inside: a programme that stops exactly at the window start
        // is out, and so is one that starts exactly at its end.
        QTest::newRow("ends at window start") << qint64(-600000) << qint64(600000) << false << 0.0 << -1.0;
        QTest::newRow("starts at window end") << qint64(480 * 60000) << qint64(600000) << false << 0.0 << -1.0;
    }
    void cellSpans()
    {
        QFETCH(qint64, startMs);
        QFETCH(qint64, lengthMs);
        QFETCH(bool, inside);
        QFETCH(qreal, left);
        QFETCH(qreal, width);
        const Geometry g = geometryFor(1440);
        const QDateTime ws = windowStartAt(kNow);
        IptvEpgProgram p;
        p.start = ws.addMSecs(startMs);
        p.stop = p.start.addMSecs(lengthMs);
        QCOMPARE(inWindow(p, ws, windowEndOf(ws)), inside);
        if (!inside)
            return;
        const auto span = cellSpan(p, ws, g);
        // A width of -1 in the table means that cellSpan must return no value; left is not
        // compared in those rows.
        QCOMPARE(span.has_value(), width >= 0);
        if (span) {
            QCOMPARE(span->left, left);
            QCOMPARE(span->width, width);
        }
    }

    void keys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Tells the key table whether the row's first cell is on the grid. It decides if Right
        // from the channel column has a cell to go to.
        QTest::addColumn<bool>("firstShown");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("focus"); // -1: none
        const int ch = int(CellKind::Channel), pr = int(CellKind::Program), ph = int(CellKind::Placeholder);
        const int none = -1, search = int(PlayerFocus::Target::GuideSearchField),
                  chCell = int(PlayerFocus::Target::GuideChannelCell), prCell = int(PlayerFocus::Target::GuideProgramCell);
        const int watch = int(CellAction::Watch), dialog = int(CellAction::OpenDialog), no = int(CellAction::None);
        QTest::newRow("channel Enter watches") << ch << int(Qt::Key_Return) << 3 << 0 << true << true << watch << none;
        QTest::newRow("programme Select opens the dialog") << pr << int(Qt::Key_Select) << 3 << 2 << true << true << dialog << none;
        QTest::newRow("placeholder Enter watches") << ph << int(Qt::Key_Enter) << 3 << 0 << true << true << watch << none;
        QTest::newRow("Up on the first row: search") << pr << int(Qt::Key_Up) << 0 << 4 << true << true << no << search;
        // An unhandled key is left to the ordinary focus traversal, which makes the move between
        // rows or cells. The table answers itself just where the target is outside that traversal,
        // such as the search field above row 0.
        QTest::newRow("Up on another row passes on") << ch << int(Qt::Key_Up) << 1 << 0 << true << false << no << none;
        QTest::newRow("Left on the first programme") << pr << int(Qt::Key_Left) << 2 << 0 << true << true << no << chCell;
        QTest::newRow("Left on a later programme passes on") << pr << int(Qt::Key_Left) << 2 << 1 << true << false << no << none;
        QTest::newRow("Left on a placeholder") << ph << int(Qt::Key_Left) << 2 << 0 << true << true << no << chCell;
        QTest::newRow("Left on a channel passes on") << ch << int(Qt::Key_Left) << 2 << 0 << true << false << no << none;
        QTest::newRow("Right on a channel") << ch << int(Qt::Key_Right) << 2 << 0 << true << true << no << prCell;
        // The key is consumed although nothing gets focus. Reporting it as unhandled would let
        // traversal move focus to some other item.
        QTest::newRow("Right without a first cell: handled, stays") << ch << int(Qt::Key_Right) << 2 << 0 << false << true << no << none;
        QTest::newRow("Right on a programme passes on") << pr << int(Qt::Key_Right) << 2 << 0 << true << false << no << none;
        QTest::newRow("Space passes on") << pr << int(Qt::Key_Space) << 2 << 0 << true << false << no << none;
    }
    void keys()
    {
        QFETCH(int, kind);
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, firstShown);
        QFETCH(bool, handled);
        QFETCH(int, action);
        QFETCH(int, focus);
        const KeyAnswer a = answerKey(CellKind(kind), key, row, column, firstShown);
        QCOMPARE(a.handled, handled);
        QCOMPARE(int(a.action), action);
        QCOMPARE(a.focus ? int(*a.focus) : -1, focus);
        // The answer's row has a meaning only together with a focus target, and the target stays
        // on the row where the key was pressed.
        if (a.focus)
            QCOMPARE(a.row, row);
    }

    void recordButton_data()
    {
        QTest::addColumn<qint64>("startSecs"); // from now
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("button");
        // The programme lasts 3600 s, so a start at +600 is in the future, -600 is running with
        // 3000 s to go, and -7200 ended an hour ago.
        QTest::newRow("future, scheduled") << qint64(600) << true << false << int(RecordButton::CancelSchedule);
        // The flag that does not matter is set on purpose: a future programme looks at scheduled
        // alone, so recording must not change its button. The running rows do the reverse.
        QTest::newRow("future") << qint64(600) << false << true << int(RecordButton::Schedule);
        QTest::newRow("running, recording") << qint64(-600) << false << true << int(RecordButton::StopRecording);
        QTest::newRow("running") << qint64(-600) << true << false << int(RecordButton::RecordNow);
        // Future and running are both strict comparisons, so at the very second of the start
        // neither holds and there is no button.
        QTest::newRow("starts exactly now") << qint64(0) << false << false << int(RecordButton::None);
        QTest::newRow("over") << qint64(-7200) << false << true << int(RecordButton::None);
    }
    void recordButton()
    {
        QFETCH(qint64, startSecs);
        QFETCH(bool, scheduled);
        QFETCH(bool, recording);
        QFETCH(int, button);
        const IptvEpgProgram p = programme("p", kNow.addSecs(startSecs), 3600);
        QCOMPARE(int(recordButtonFor(p, kNow, scheduled, recording)), button);
    }

    void timeFormat_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // Hours and minutes are padded to two digits on a 24-hour clock, so midnight is 00 and not
        // 12.
        QTest::newRow("after midnight") << QTime(0, 5) << "00:05";
        QTest::newRow("morning") << QTime(7, 5) << "07:05";
        QTest::newRow("last minute") << QTime(23, 59) << "23:59";
    }
    void timeFormat()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(LiveGuideSummary::formatTime(QDateTime(QDate(2026, 3, 10), time)), text);
    }

    void rowsAskTheGuideOnceAndMarkersNeverReset()
    {
        // 2,000 live entries and a few radios; each row's guide: 30-minute programmes, one of 90 s.
        QList<IptvChannelModel> list;
        for (int i = 0; i < 2000; ++i)
            list << channel(QStringLiteral("Canal %1").arg(i), QStringLiteral("Noticias"));
        list << channel("Radio", QStringLiteral("Radio"), IptvChannelModel::kTypeRadios);
        auto index = std::make_shared<const PlayerScreenChannelIndex>(IptvChannelList(list));
        GuideRowsModel model;
        // Watches the model throughout the test and reports a breach of the item model contract as
        // a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QDateTime ws = windowStartAt(kNow);
        model.setGuideSource([&](const IptvChannelModel &c) {
            QList<IptvEpgProgram> out;
            if (c.name == QStringLiteral("Canal 1"))
                return out; // no guide: the placeholder
            // Sixty seconds inside the window are 3 px, under the 5 px minimum. The programme
            // still takes column 0, so the next one, P1, which starts 20 minutes before the window
            // and ends 10 minutes into it, is column 1. P0 ends before the window and takes no
            // column.
            out << programme("Corto\nde noche", ws.addSecs(-30), 90); // only 60 s inside: no cell
            for (int k = 0; k < 20; ++k)
                out << programme(QStringLiteral("P%1").arg(k), ws.addSecs(-3000 + k * 1800), 1800);
            return out;
        });
        QString recordingChannel = QStringLiteral("Canal 0");
        // Reads recordingChannel by reference, so assigning it later changes the answer; the model
        // learns of that only through markersChanged().
        model.setMarkerSource([&](const QString &name, const GuideRowsModel::Cell &cell) {
            return cell.isNow && name == recordingChannel ? QStringLiteral("rec") : QString();
        });
        model.setRows(index, *index->typeView(IptvChannelModel::kTypeLive).all);
        model.setWindow(kNow, geometryFor(1440), 1);
        // The radio is not in the live view, so it makes no row.
        QCOMPARE(model.rowCount(), 2000);

        const QVariantList cells = model.data(model.index(0), GuideRowsModel::CellsRole).toList();
        // False because column 0 is too narrow for a cell. Row 1 below has no guide at all and
        // answers true, since its placeholder counts as the first cell.
        QVERIFY(!model.data(model.index(0), GuideRowsModel::FirstCellShownRole).toBool());
        // In the window: the 90 s one (no cell), then the programme that ends 10 min into it.
        QCOMPARE(cells.first().toMap().value("column").toInt(), 1);
        QCOMPARE(model.data(model.index(1), GuideRowsModel::CellsRole).toList().size(), 0);
        QVERIFY(model.data(model.index(1), GuideRowsModel::FirstCellShownRole).toBool());
        const QStringList markers = model.data(model.index(0), GuideRowsModel::MarkersRole).toStringList();
        // Just one cell is on now: P5 runs from 100 to 130 minutes into the window, and now is at
        // minute 120.
        QCOMPARE(markers.count(QStringLiteral("rec")), 1);
        // Taken after rows 0 and 1 have been read, so both are in the cache. The later checks
        // count from here.
        const int asks = model.guideAsks();
        for (int k = 0; k < 5; ++k) {
            model.data(model.index(0), GuideRowsModel::CellsRole);
            model.data(model.index(0), GuideRowsModel::MarkersRole);
        }
        QCOMPARE(model.guideAsks(), asks);

        // A recording moves to another channel: dataChanged on the marker role only, no reset.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        recordingChannel = QStringLiteral("Canal 5");
        model.markersChanged();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        // The third argument of dataChanged holds the roles. Naming the marker role alone lets a
        // view keep its cells, while an empty list would mean that everything changed.
        QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>{GuideRowsModel::MarkersRole});
        // The first read of row 5, so it asks the guide once; row 0 on the next line gets its new
        // markers from cached cells without asking.
        QCOMPARE(model.data(model.index(5), GuideRowsModel::MarkersRole).toStringList().count("rec"), 1);
        QCOMPARE(model.data(model.index(0), GuideRowsModel::MarkersRole).toStringList().count("rec"), 0);

        // The same minute asks nothing again; the next minute makes the cells again.
        model.setWindow(kNow.addSecs(20), geometryFor(1440), 1);
        model.data(model.index(0), GuideRowsModel::CellsRole);
        QCOMPARE(model.guideAsks(), asks + 1); // row 5 above
        // 20:01 is a new minute, so the cached cells no longer fit the window and row 0 asks
        // again. Row 5 is not read here, which makes the total asks + 2.
        model.setWindow(kNow.addSecs(60), geometryFor(1440), 1);
        model.data(model.index(0), GuideRowsModel::CellsRole);
        QCOMPARE(model.guideAsks(), asks + 2);
        QCOMPARE(resets.count(), 0);

        // Walking every row keeps the cache bounded.
        for (int r = 0; r < model.rowCount(); ++r)
            model.data(model.index(r), GuideRowsModel::CellsRole);
        // The loop reads 2,000 rows, far more than the cache may hold, so older rows must have
        // been dropped on the way.
        QVERIFY(model.cachedRows() <= 512);

        // The title shows on one line.
        model.setGuideSource([&](const IptvChannelModel &) { return QList<IptvEpgProgram>{programme("Uno\r\nDos ", kNow.addSecs(-60), 600)}; });
        // The last argument goes from 1 to 2 along with the new guide source, and the minute goes
        // back to 20:00, so row 3 is made from the new programmes.
        model.setWindow(kNow, geometryFor(1440), 2);
        // The carriage return and the line feed each become a space, hence two between the words,
        // and the trailing space is trimmed.
        QCOMPARE(model.data(model.index(3), GuideRowsModel::CellsRole).toList().first().toMap().value("title").toString(),
                 QStringLiteral("Uno  Dos"));
    }

    // A new grid width within the same minute: the cells are laid out for it at once, as the
    // header and the now line are (a programme on now still holds the now line).
    void cellsFollowTheGridWidthWithinAMinute()
    {
        auto index = std::make_shared<const PlayerScreenChannelIndex>(IptvChannelList({channel("Uno", QStringLiteral("Noticias"))}));
        GuideRowsModel model;
        model.setGuideSource([](const IptvChannelModel &) {
            return QList<IptvEpgProgram>{programme("Ahora", kNow.addSecs(-30 * 60), 3600)};
        });
        model.setRows(index, *index->typeView(IptvChannelModel::kTypeLive).all);
        // Created after setRows, so it counts only what the setWindow calls in the loop emit.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Time and last argument stay the same, so the width is the sole reason to lay out again.
        // The programme runs from 19:30 to 20:30, 90 minutes into the window: at 1920 that is left
        // 297, width 198 and the now line at 396; at 1280 it is 270, 180 and 360.
        for (const qreal screenWidth : {1920.0, 2400.0, 1280.0}) {
            const Geometry g = geometryFor(screenWidth);
            model.setWindow(kNow, g, 1);
            const QVariantMap cell = model.data(model.index(0), GuideRowsModel::CellsRole).toList().value(0).toMap();
            QCOMPARE(cell.value("left").toReal(), 90 * g.pixelsPerMinute);
            QCOMPARE(cell.value("width").toReal(), 60 * g.pixelsPerMinute);
            QVERIFY(cell.value("left").toReal() < g.nowLineX());
            QVERIFY(g.nowLineX() < cell.value("left").toReal() + cell.value("width").toReal());
        }
        QCOMPARE(changes.size(), 3);
    }

    void screenShowsLiveRowsOfTheSearch()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // Set before the guide mode is entered, so the first window is already built around 20:00
        // and not around the real time.
        s.guide()->setClock([] { return kNow; });
        s.setViewSize(1920, 1080);
        f.setChannels({channel("Uno", QStringLiteral("A")), channel("Dos", QStringLiteral("A")),
                       channel("Unica", QStringLiteral("A"), IptvChannelModel::kTypeRadios)});
        s.liveList()->setCurrentMode(QStringLiteral("EPG"));
        QVERIFY(s.guide()->hasLiveChannels());
        QCOMPARE(s.guide()->rows()->rowCount(), 2);
        QCOMPARE(s.guide()->horizontalOffset(), 46.0);
        QCOMPARE(s.guide()->headerLabels().first(), QStringLiteral("18:00"));
        // One label for each half hour: 480 / 30 = 16.
        QCOMPARE(s.guide()->headerLabels().size(), 16);
        s.guide()->setHorizontalOffset(300);
        // The search ignores outer spaces and case, so this matches Uno. Unica would match too,
        // but it is a radio and stays out of the guide.
        s.liveList()->setSearchText(QStringLiteral("  UN "));
        QCOMPARE(s.guide()->rows()->rowCount(), 1);
        QCOMPARE(s.guide()->horizontalOffset(), 300.0); // kept across rebuilds
        s.liveList()->setSearchText(QStringLiteral("zzz"));
        QCOMPARE(s.guide()->rows()->rowCount(), 0);
        // An empty search result is not an empty list: this flag tells whether there are live
        // channels at all, whatever the filter leaves.
        QVERIFY(s.guide()->hasLiveChannels());
        s.liveList()->setSearchText(QString());
        s.liveList()->setCurrentMode(QStringLiteral("Live TV"));
        s.liveList()->setCurrentMode(QStringLiteral("EPG"));
        QCOMPARE(s.guide()->horizontalOffset(), 46.0); // reset when entered again
    }

    void phoneCards_data()
    {
        QTest::addColumn<qint64>("nowSecs"); // from the first programme's start
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::addColumn<double>("progress");
        // Programmes: 0 [0, 1800), 1 [1800, 3600) (to 3700 in one row), 2 [3600, 3600.5 s), 3 [3600, 5400).
        QTest::newRow("inside the first") << qint64(450) << 0 << 1 << 0.25;
        // A current programme needs start < now < stop, and the next one needs start > now. At
        // 1800 the first has just ended and the second just starts, so the answer skips to index
        // 2.
        QTest::newRow("exactly at a start: neither current nor next") << qint64(1800) << -1 << 2 << 0.0;
        QTest::newRow("equal starts: the first in list order is next") << qint64(3000) << 1 << 2 << 1200.0 / 1800;
        // Programme 1 is stretched to 3700 here, so it lasts 1900 s, of which 1800 have passed.
        // Programmes 2 and 3 start at this instant, so neither is next, and -1 means none.
        QTest::newRow("starts exactly now: not next") << qint64(3600) << 1 << -1 << 1800.0 / 1900;
        QTest::newRow("after all") << qint64(9000) << -1 << -1 << 0.0;
    }
    void phoneCards()
    {
        QFETCH(qint64, nowSecs);
        QFETCH(int, current);
        QFETCH(int, next);
        QFETCH(double, progress);
        QList<IptvEpgProgram> list{programme("a", kNow, 1800), programme("b", kNow.addSecs(1800), 1800),
                                   programme("c", kNow.addSecs(3600), 0), programme("d", kNow.addSecs(3600), 1800)};
        // Half a second long, so it has no whole second of its own, yet it must still be found as
        // the next programme by its start.
        list[2].stop = list[2].start.addMSecs(500);
        if (nowSecs == 3600) // the second one runs on to cover the instant
            list[1].stop = kNow.addSecs(3700);
        const ListCard card = listCardFor(list, kNow.addSecs(nowSecs));
        QCOMPARE(card.current, current);
        QCOMPARE(card.next, next);
        QCOMPARE(card.progress, progress);
    }

    void shownGuideIsRecomputedEveryMinute()
    {
        // The guide is read from XMLTV around a fixed evening; the clock moves by hand.
        const QDateTime evening = kNow.addSecs(600); // 20:10, inside the 20:00 programme
        const QByteArray xml = guideXmltv({QStringLiteral("Uno")}, evening);
        // Declared before the fixture and therefore destroyed after it, so the address stays
        // served for as long as the fixture may use it.
        LoopbackHttpServer server;
        server.route("/guiatv.xml", [xml](const LoopbackRequest &) { return LoopbackResponse{200, {}, xml}; });
        PlayerScreenFixture f;
        f.useXmltvGuide(server.url("/guiatv.xml"));
        runDetached(f.iptv->loadEpg());
        // The load runs detached, so wait until its result shows as a raised epgVersion before
        // opening the screen.
        QVERIFY(waitUntil([&] { return f.iptv->state().epgVersion > 0; }, 20000));
        auto &s = f.open();
        QDateTime now = evening;
        // The clock reads the local variable by reference: assigning now is all it takes to move
        // time for the guide.
        s.guide()->setClock([&] { return now; });
        // A short interval lets the test see refreshes without waiting for a real minute.
        s.guide()->setRefreshIntervalMs(10);
        s.setViewSize(1920, 1080);
        f.setChannels({channel("Uno", QStringLiteral("A"))});
        s.liveList()->setCurrentMode(QStringLiteral("EPG"));
        GuideRowsModel *rows = s.guide()->rows();
        const auto nowTitle = [&] {
            for (const QVariant &c : rows->data(rows->index(0), GuideRowsModel::CellsRole).toList())
                if (c.toMap().value("isNow").toBool())
                    return c.toMap().value("title").toString();
            return QString();
        };
        const QString first = nowTitle();
        QVERIFY(!first.isEmpty());
        // The window starts exactly two hours before now and is not rounded to the half hour:
        // 20:10 gives 18:10, and 20:31 below gives 18:31.
        QCOMPARE(s.guide()->headerLabels().first(), QStringLiteral("18:10"));
        QCOMPARE(rows->data(rows->index(0), GuideRowsModel::CurrentTitleRole).toString(), first);

        // Idle past the programme's end: the tick moves the window and the now cell.
        QSignalSpy window(s.guide(), &GuideController::windowChanged);
        // Nothing calls the guide after this assignment, so a change of window can come only from
        // its own timer.
        now = evening.addSecs(21 * 60); // 20:31
        QTRY_VERIFY(window.count() > 0);
        QCOMPARE(s.guide()->headerLabels().first(), QStringLiteral("18:31"));
        QVERIFY(!nowTitle().isEmpty());
        QVERIFY(nowTitle() != first);
        QCOMPARE(rows->data(rows->index(0), GuideRowsModel::CurrentTitleRole).toString(), nowTitle());

        // Not shown: no tick.
        s.liveList()->setCurrentMode(QStringLiteral("Live TV"));
        // Drops the signals seen while the guide was shown, so the count below covers just the
        // time after leaving it.
        window.clear();
        now = now.addSecs(3600);
        // Ten refresh intervals, with the clock an hour ahead: a timer still running would have
        // had a new window to announce.
        QTest::qWait(100);
        QCOMPARE(window.count(), 0);
    }
};

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
