// Player figures, printed as key=value lines:
//   bench_player first-frame <url> <runs>   time from creating a player to its first picture on screen
//   bench_player rss <url> [url...]         memory of several players running at once
// Runs in a real window (Xvfb) with the OpenGL scene graph, audio to the null output.
#include "apps/iptv_player/views/mpv_playback_engine.h"
#include "apps/iptv_player/views/mpv_video_item.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// Pumps the event loop between checks of pred, so signals and drawing go on while the caller
// waits. pred is tested first, so a condition that already holds returns at once. Callers also
// pass a predicate that is never true to pause for a fixed time, and then ignore the false result.
bool waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Resident memory of this process in kB, read from the VmRSS line, or -1 when the file can't be
// opened or has no such line.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Slot
{
    std::unique_ptr<MpvPlaybackEngine> engine;
    MpvVideoItem *item = nullptr;
    bool shown = false;
};

// Creates a player for url into a video item laid out in the window's grid.
void startSlot(Slot &s, QQuickWindow &w, const QString &url, const QRectF &r)
{
    s.item = new MpvVideoItem(w.contentItem());
    s.item->setPosition(r.topLeft());
    s.item->setSize(r.size());
    // The handler keeps a reference to the slot, so the Slot must stay at the same address while
    // the item can still signal. Connected before open() so that the first frame can't be missed.
    QObject::connect(s.item, &MpvVideoItem::firstFrameRendered, [&s] { s.shown = true; });
    s.engine = std::make_unique<MpvPlaybackEngine>(url, MpvPlaybackEngine::Config{true, "null"});
    s.item->setSource(s.engine->engine());
    s.engine->open(url, 0);
}

int firstFrame(QQuickWindow &w, const QString &url, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        Slot s;
        QElapsedTimer t;
        t.start();
        // The clock is already running, so building the item and the engine counts towards the
        // figure.
        startSlot(s, w, url, QRectF(0, 0, w.width(), w.height()));
        if (!waitFor([&] { return s.shown; }, 30000)) {
            std::printf("first_frame_error=timeout\n");
            return 1;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        // The item lets go of the engine before the engine is destroyed.
        s.item->setSource(nullptr);
        s.engine.reset();
        delete s.item;
        // Lets pending events run between runs, outside the timed span.
        waitFor([] { return false; }, 300);
    }
    std::sort(ms.begin(), ms.end());
    // The median is the element at size / 2: the third of 5 sorted times, or the upper middle one
    // of 4.
    std::printf("ours_first_frame_ms_median=%.1f\nours_first_frame_ms_min=%.1f\nours_first_frame_runs=%d\n", ms[ms.size() / 2],
                ms.front(), runs);
    return 0;
}

int rss(QQuickWindow &w, const QStringList &urls)
{
    waitFor([] { return false; }, 500);
    const long before = rssKb();
    // Sized once and never grown, since the signal handlers hold references to the elements.
    std::vector<Slot> players(urls.size());
    const int cols = 2;
    const double cw = w.width() / 2.0, ch = w.height() / 2.0;
    // Fills two columns row by row: in a 1280x720 window, i = 3 lands at (640, 360).
    for (int i = 0; i < urls.size(); ++i)
        startSlot(players[i], w, urls[i], QRectF((i % cols) * cw, (i / cols) * ch, cw, ch));
    if (!waitFor([&] { return std::all_of(players.begin(), players.end(), [](const Slot &s) { return s.shown; }); }, 60000)) {
        std::printf("rss_error=players did not all show a picture\n");
        return 1;
    }
    waitFor([] { return false; }, 5000); // steady state: caches and buffers filled
    const long during = rssKb();
    std::printf("rss_before_players_kb=%ld\nrss_players=%d\nrss_with_players_kb=%ld\nrss_per_player_kb=%ld\n", before,
                int(urls.size()), during, (during - before) / qMax(1, int(urls.size())));
    // Detaches every item while the engines still exist; they are destroyed with the vector on
    // return.
    for (Slot &s : players)
        s.item->setSource(nullptr);
    waitFor([] { return false; }, 300);
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before the first Quick window is created.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_player first-frame <url> <runs> | rss <url>...\n");
        return 2;
    }
    QQuickWindow w;
    w.resize(1280, 720);
    w.setColor(Qt::black);
    w.show();
    waitFor([&] { return w.isExposed(); }, 10000);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (args[1] == QLatin1String("first-frame"))
        return firstFrame(w, args[2], args.size() > 3 ? args[3].toInt() : 5);
    if (args[1] == QLatin1String("rss"))
        return rss(w, args.mid(2));
    return 2;
}
