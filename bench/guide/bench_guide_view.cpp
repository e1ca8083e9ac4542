// The guide's real views under a real window (run it with xvfb-run: OpenGL on llvmpipe).
// Prints key=value lines, times in milliseconds, each with its goal beside it: mode "EPG" to
// the first rows drawn; a rebuild of the shown guide and the minute's refresh, drawn; the
// frame time while ArrowDown is held through 300 rows of programme cells; the resident memory
// and the size of the guide's focus maps before and after walking every row. Fails when a step
// never drew, rows never showed or focus did not walk the rows.
#include "bench_checks.h"
#include "bench_timing.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "idle_notifiers.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/services/iptv_epg_service.h"
#include "core/navigation/app_key_bindings.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "core/utils/detached_task.h"
#include "loopback_http_server.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickView>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

QByteArray xmltvTime(const QDateTime &t) { return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000"; }

// Channels "Canal N" with 30-minute programmes around now ± 12 h; every tenth has 5-minute ones.
QByteArray makeXmltv(int channels, const QDateTime &now)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int c = 0; c < channels; ++c)
        x += "<channel id=\"c" + QByteArray::number(c) + "\"><display-name>Canal " + QByteArray::number(c) + "</display-name></channel>\n";
    const qint64 s = now.toSecsSinceEpoch();
    const QDateTime from = QDateTime::fromSecsSinceEpoch(s - s % 1800 - 12 * 3600);
    for (int c = 0; c < channels; ++c) {
        const int minutes = c % 10 == 0 ? 5 : 30;
        for (QDateTime t = from; t < now.addSecs(12 * 3600); t = t.addSecs(minutes * 60))
            x += "<programme start=\"" + xmltvTime(t) + "\" stop=\"" + xmltvTime(t.addSecs(minutes * 60)) + "\" channel=\"c"
                 + QByteArray::number(c) + "\"><title>Programa " + QByteArray::number(t.toSecsSinceEpoch() % 997)
                 + "</title><desc>Descripción del programa</desc></programme>\n";
    }
    return x + "</tv>\n";
}

IptvChannelList makeChannels(int live)
{
    QList<IptvChannelModel> list;
    for (int i = 0; i < live * 5 / 4; ++i) {
        IptvChannelModel c;
        c.name = QStringLiteral("Canal %1").arg(i);
        c.tvgId = QStringLiteral("c%1").arg(i);
        c.streamUrl = QStringLiteral("http://127.0.0.1:9/%1").arg(i);
        c.category = QStringLiteral("Noticias");
        c.type = i % 5 == 4 ? IptvChannelModel::kTypeRadios : IptvChannelModel::kTypeLive;
        list << c;
    }
    return IptvChannelList(list);
}

qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

const char *kScene = R"QML(
import QtQuick
import Viremo.Player.Guide
Item {
    id: page
    width: 1920; height: 1080
    required property var screenState
    Loader {
        objectName: "slot"
        x: 96
        width: page.width - 96
        height: page.height
        active: page.screenState.liveList.currentMode === "EPG"
        sourceComponent: GuideWorkspace { screenState: page.screenState }
    }
}
)QML";

// Runs events until the window has shown a new frame (false after 5 s). The steps run from
// main(), outside any event loop, where Qt never deletes what was handed to deleteLater (a
// guide the Loader let go, list rows scrolled away): they are deleted here, as the app's event
// loop deletes them once the turn that let them go has ended.
bool nextFrame(QQuickView &view)
{
    bool swapped = false;
    const auto c = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { swapped = true; }, Qt::DirectConnection);
    view.update();
    const bool ok = waitUntil([&] { return swapped; }, 5000);
    QObject::disconnect(c);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

QQuickItem *gridOf(QQuickView &view) { return findItemByName(view.contentItem(), QStringLiteral("guideGrid")); }

void printGoal(const char *key, const Stats &s, double goalMedian, double goalWorst)
{
    std::printf("%s_median_ms=%.2f (goal <= %.1f)\n%s_worst_ms=%.2f (goal <= %.1f)\n", key, s.median(), goalMedian, key, s.worst(),
                goalWorst);
}

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(p * (v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char **argv)
{
    isolateUserDirs();
    qputenv("VIREMO_PORTAL_URL", "http://127.0.0.1:9");
    qputenv("VIREMO_DTT_BASE_URL", "http://127.0.0.1:9");
    // One thread for events and drawing, so that a frame's time is all its work.
    qputenv("QSG_RENDER_LOOP", "basic");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int live = argc > 1 ? atoi(argv[1]) : 2000;
    const int held = argc > 2 ? atoi(argv[2]) : 300;
    QTemporaryDir dir;
    const QByteArray xml = makeXmltv(live, QDateTime::currentDateTime());
    LoopbackHttpServer server;
    server.route("/guiatv.xml", [&xml](const LoopbackRequest &) { return LoopbackResponse{200, {}, xml}; });

    IptvEpgService::Options e;
    e.jsonGuideUrl = QUrl(QStringLiteral("http://127.0.0.1:9/epg/TV.json"));
    e.xmltvUrl = server.url(QStringLiteral("/guiatv.xml"));
    IdleNotifiers notifiers(dir, std::make_shared<IptvEpgService>(e));
    IptvNotifier &iptv = notifiers.iptv;
    runDetached(iptv.loadEpg());
    if (!waitUntil([&] { return iptv.state().epgVersion > 0; }, 120000)) {
        std::fprintf(stderr, "the guide did not load\n");
        return 1;
    }

    IptvPlayerScreenState screen(&iptv);
    screen.setViewSize(1920, 1080);
    IptvState s = iptv.state();
    s.channels = makeChannels(live);
    iptv.publishForTesting(s);

    QQuickView view;
    QmlModules::addImportPath(view.engine());
    view.resize(1920, 1080);
    AppKeyBindings::install(&view);
    QQmlComponent component(view.engine());
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench/GuideScene.qml")));
    // Gone before the view and its engine on every way out of main().
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("screenState"), QVariant::fromValue<QObject *>(&screen)}})));
    if (!root) {
        std::fprintf(stderr, "scene failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    root->setParentItem(view.contentItem());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "the window did not show\n");
        return 1;
    }
    if (!nextFrame(view)) {
        std::fprintf(stderr, "the window drew no frame\n");
        return 1;
    }
    using BenchChecks::expect;
    // A step's time counts only when its frame was drawn.
    bool allDrawn = true;
    const auto drawn = [&] { allDrawn = nextFrame(view) && allDrawn; };
    // What a frame of the empty window costs.
    Stats idle;
    for (int i = 0; i < 10; ++i)
        idle.add(timeMs(drawn));
    print("idle_frame", idle);
    std::printf("live_channels=%d\nrenderer=%s\n", live,
                view.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL ? "opengl" : "other");

    // Mode "EPG" to the first rows drawn.
    Stats first;
    for (int round = 0; round < 5; ++round) {
        screen.liveList()->setCurrentMode(IptvPlayerScreenState::kModeLive);
        drawn();
        bool shown = false;
        first.add(timeMs([&] {
            screen.liveList()->setCurrentMode(IptvPlayerScreenState::kModeEpg);
            shown = waitUntil([&] { return findItemByName(view.contentItem(), QStringLiteral("guideRow_0")) != nullptr; }, 10000);
            drawn();
        }));
        if (!expect(shown, "the guide's first row showed"))
            return BenchChecks::exitCode();
    }
    printGoal("first_rows_drawn", first, 100, 100);
    // A frame of the shown guide with nothing changed: the renderer's floor for the figures below.
    Stats idleGuide;
    for (int i = 0; i < 10; ++i)
        idleGuide.add(timeMs(drawn));
    print("idle_guide_frame", idleGuide);

    // A rebuild of the shown guide, and the minute's refresh (every row's cells made again), drawn.
    Stats rebuild, minute;
    for (int i = 0; i < 10; ++i) {
        rebuild.add(timeMs([&] {
            screen.rebuild();
            drawn();
        }));
    }
    for (int i = 0; i < 5; ++i) {
        screen.guide()->setClock([i] { return QDateTime::currentDateTime().addSecs(60 * (i + 1)); });
        minute.add(timeMs([&] {
            screen.guide()->refreshWindow();
            drawn();
        }));
    }
    screen.guide()->setClock(nullptr);
    screen.guide()->refreshWindow();
    printGoal("rebuild_drawn", rebuild, 16, 16);
    printGoal("minute_refresh_drawn", minute, 16, 16);

    // Holding ArrowDown on the programme cells: one auto-repeated key-down per frame.
    QQuickItem *grid = gridOf(view);
    if (!grid) {
        std::fprintf(stderr, "no grid\n");
        return 1;
    }
    // The first programme of the first row that has a cell (one only minutes inside the window
    // is too narrow for one).
    GuideRowsModel *rowsModel = screen.guide()->rows();
    const int firstColumn = rowsModel->data(rowsModel->index(0), GuideRowsModel::CellsRole).toList().value(0).toMap().value("column").toInt();
    QMetaObject::invokeMethod(grid, "focusTarget", Q_ARG(int, int(PlayerFocus::Target::GuideProgramCell)), Q_ARG(int, 0),
                              Q_ARG(int, firstColumn));
    drawn();
    const auto focusedName = [&] { return focusedNameIn(&view); };
    if (!expect(focusedName().startsWith(QLatin1String("guideCell_0_")), "focus went to the first row's programme cell"))
        return BenchChecks::exitCode();
    // Along a row first: focus moves, nothing new is built.
    Stats along, alongKey;
    for (int i = 0; i < 10; ++i)
        along.add(timeMs([&] {
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
            alongKey.add(timeMs([&] { QCoreApplication::sendEvent(&view, &right); }));
            drawn();
        }));
    print("arrow_right_frame", along);
    print("arrow_right_key", alongKey);
    QMetaObject::invokeMethod(grid, "focusTarget", Q_ARG(int, int(PlayerFocus::Target::GuideProgramCell)), Q_ARG(int, 0),
                              Q_ARG(int, firstColumn));
    drawn();
    const int nodesBefore = grid->property("focusNodeCount").toInt();
    const qint64 rssBefore = rssKb();
    const auto press = [&](bool repeat) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(&view, &down);
        drawn();
    };
    QList<double> frames;
    for (int i = 0; i < held; ++i)
        frames << timeMs([&] { press(i > 0); });
    const int nodesHeld = grid->property("focusNodeCount").toInt();
    std::printf("held_rows=%d\nfocused_row_after=%s\n", held, qPrintable(focusedName()));
    std::printf("frame_median_ms=%.2f (goal <= 16.7)\nframe_p95_ms=%.2f (goal <= 33)\nframe_worst_ms=%.2f\n",
                percentile(frames, 0.5), percentile(frames, 0.95), percentile(frames, 1.0));

    // Walk every row to the end; the maps hold only the cells built now.
    const int rows = screen.guide()->rows()->rowCount();
    for (int i = held; i < rows; ++i)
        press(true);
    const int nodesAll = grid->property("focusNodeCount").toInt();
    std::printf("rows=%lld\nfocus_nodes_at_start=%lld\nfocus_nodes_after_%d_rows=%d\nfocus_nodes_after_all_rows=%d (goal: no growth with rows walked)\n",
                BenchChecks::count("rows", rows, held + 1), BenchChecks::count("focus_nodes_at_start", nodesBefore), held, nodesHeld,
                nodesAll);
    // Held ArrowDown walked every row: a cell of the last row has focus.
    const QString lastRow = QString::number(rows - 1);
    expect(focusedName().startsWith(QStringLiteral("guideCell_") + lastRow + QLatin1Char('_'))
               || focusedName() == QStringLiteral("guidePlaceholder_") + lastRow,
           "ArrowDown walked focus to the last row");
    std::printf("rss_before_walk_kb=%lld\nrss_after_walk_kb=%lld\n", BenchChecks::count("rss_before_walk_kb", rssBefore),
                BenchChecks::count("rss_after_walk_kb", rssKb()));
    expect(allDrawn, "every step drew its frame");
    return BenchChecks::exitCode();
}
