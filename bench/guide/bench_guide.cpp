// How fast the guide's rows are made. Prints key=value lines, times in milliseconds: the
// XMLTV read, the first screen of rows (cells of 15 rows), each row's cells (median, worst),
// a search keystroke over the live rows of the guide list and of a large list, and the cell
// cache size after walking every row. Fails when the guide or its rows come out empty.
#include "../common/bench_checks.h"
#include "apps/iptv_player/parsing/epg_guide.h"
#include "apps/iptv_player/parsing/xmltv_guide_reader.h"
#include "apps/iptv_player/screens/player/guide_rows_model.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
QByteArray xmltvTime(const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000"; }

// Channels "Canal N" with 30-minute programmes around now ± 12 h; every tenth has 5-minute ones.
QByteArray makeXmltv(int channels, const QDateTime &now)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int c = 0; c < channels; ++c)
        x += "<channel id=\"c" + QByteArray::number(c) + "\"><display-name>Canal " + QByteArray::number(c) + "</display-name></channel>\n";
    const QDateTime from = now.addSecs(-12 * 3600);
    for (int c = 0; c < channels; ++c) {
        const int minutes = c % 10 == 0 ? 5 : 30;
        for (QDateTime t = from; t < now.addSecs(12 * 3600); t = t.addSecs(minutes * 60))
            x += "<programme start=\"" + xmltvTime(t) + "\" stop=\"" + xmltvTime(t.addSecs(minutes * 60)) + "\" channel=\"c"
                 + QByteArray::number(c) + "\"><title>Programa " + QByteArray::number(t.toSecsSinceEpoch() % 997) + "</title></programme>\n";
    }
    return x + "</tv>\n";
}

IptvChannelList makeChannels(int count)
{
    QList<IptvChannelModel> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        IptvChannelModel c;
        c.name = QStringLiteral("Canal %1").arg(i);
        c.tvgId = QStringLiteral("c%1").arg(i);
        c.streamUrl = QStringLiteral("http://127.0.0.1:9/%1").arg(i);
        c.type = i % 5 == 4 ? IptvChannelModel::kTypeRadios : IptvChannelModel::kTypeLive;
        list << c;
    }
    return IptvChannelList(list);
}

double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// This thread's CPU time: a row's own work, without the time the process waited for a core.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double keystrokes(const PlayerScreenChannelIndex &index, GuideRowsModel &model, const std::shared_ptr<const PlayerScreenChannelIndex> &shared)
{
    const QString typed = QStringLiteral("canal 12");
    double worst = 0;
    for (int n = 1; n <= typed.size(); ++n) {
        QElapsedTimer t;
        t.start();
        const QVector<int> rows = index.filter(*index.typeView(IptvChannelModel::kTypeLive).all, typed.left(n));
        model.setRows(shared, rows);
        worst = std::max(worst, ms(t));
    }
    return worst;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int channels = argc > 1 ? atoi(argv[1]) : 2000;
    const int bigList = argc > 2 ? atoi(argv[2]) : 100000;
    const QDateTime now = QDateTime::currentDateTime();

    QElapsedTimer t;
    t.start();
    const QByteArray xml = makeXmltv(channels, now);
    t.restart();
    const std::shared_ptr<EpgGuide> guide = XmltvGuideReader::_parseEpgStatic(xml);
    std::printf("xmltv_bytes=%lld\nxmltv_read_ms=%.1f\n", qint64(xml.size()), BenchChecks::figure("xmltv_read_ms", ms(t)));
    BenchChecks::count("guide_programmes", guide->programmeCount());

    auto index = std::make_shared<const PlayerScreenChannelIndex>(makeChannels(channels * 5 / 4));
    GuideRowsModel model;
    model.setGuideSource([&](const IptvChannelModel &c) { return guide->getEpgForChannel(c); });
    model.setMarkerSource([](const QString &, const GuideRowsModel::Cell &) { return QString(); });
    t.restart();
    model.setRows(index, *index->typeView(IptvChannelModel::kTypeLive).all);
    model.setWindow(now, GuideGrid::geometryFor(1920), 1);
    for (int r = 0; r < std::min(15, model.rowCount()); ++r)
        model.data(model.index(r), GuideRowsModel::CellsRole);
    std::printf("live_rows=%lld\nfirst_rows_ms=%.2f (goal <= 100)\n", BenchChecks::count("live_rows", model.rowCount()),
                BenchChecks::figure("first_rows_ms", ms(t)));

    // Each row's cells, as the grid's delegate reads them (cells, markers, the first-cell flag).
    // The wall time of a busy machine includes waits for a core; the CPU time is the row's own.
    QVector<double> perRow, perRowCpu;
    int worstRow = -1;
    double worst = -1;
    for (int r = 0; r < model.rowCount(); ++r) {
        const double cpu = threadCpuMs();
        t.restart();
        model.data(model.index(r), GuideRowsModel::CellsRole);
        model.data(model.index(r), GuideRowsModel::MarkersRole);
        model.data(model.index(r), GuideRowsModel::FirstCellShownRole);
        perRow << ms(t);
        perRowCpu << threadCpuMs() - cpu;
        if (perRow.last() > worst) {
            worst = perRow.last();
            worstRow = r;
        }
    }
    std::sort(perRow.begin(), perRow.end());
    std::sort(perRowCpu.begin(), perRowCpu.end());
    if (!BenchChecks::expect(!perRow.isEmpty(), "each row's cells were made"))
        return BenchChecks::exitCode();
    std::printf("row_cells_median_ms=%.3f (goal <= 16)\nrow_cells_worst_ms=%.3f (goal <= 16)\nrow_cells_worst_row=%d\n"
                "row_cells_worst_cpu_ms=%.3f\n",
                perRow[perRow.size() / 2], BenchChecks::figure("row_cells_worst_ms", perRow.last()), worstRow,
                BenchChecks::figure("row_cells_worst_cpu_ms", perRowCpu.last()));
    std::printf("cached_rows_after_walk=%d\nguide_asks=%lld\n", model.cachedRows(), BenchChecks::count("guide_asks", model.guideAsks()));

    std::printf("search_keystroke_worst_ms_%d=%.2f (goal <= 16)\n", channels,
                BenchChecks::figure("search_keystroke_worst_ms", keystrokes(*index, model, index)));
    auto big = std::make_shared<const PlayerScreenChannelIndex>(makeChannels(bigList));
    GuideRowsModel bigModel;
    std::printf("search_keystroke_worst_ms_%d=%.2f (goal <= 16)\n", bigList,
                BenchChecks::figure("search_keystroke_worst_ms", keystrokes(*big, bigModel, big)));
    return BenchChecks::exitCode();
}
