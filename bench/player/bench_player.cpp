// Player figures, printed as key=value lines:
//   bench_player serve <dir>                serves a folder on 127.0.0.1 (prints the port) until killed
//   bench_player first-frame <url> <runs>   time from creating a player to its first picture on screen
//   bench_player rss <url> [url...]         memory of several players running at once
//   bench_player stall <url> [url...]       the GUI thread's worst event-loop delay while several
//                                           players start, play and stop
// Runs in a real window (Xvfb) with the OpenGL scene graph, audio to the null output.
#include "loopback_http_server.h"
#include "media/mpv_playback_engine.h"
#include "media/mpv_video_item.h"

#include <QCoreApplication>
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
        startSlot(s, w, url, QRectF(0, 0, w.width(), w.height()));
        if (!waitFor([&] { return s.shown; }, 30000)) {
            std::printf("first_frame_error=timeout\n");
            return 1;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
        s.item->setSource(nullptr);
        s.engine.reset();
        delete s.item;
        waitFor([] { return false; }, 300);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("ours_first_frame_ms_median=%.1f\nours_first_frame_ms_min=%.1f\nours_first_frame_runs=%d\n", ms[ms.size() / 2],
                ms.front(), runs);
    return 0;
}

int rss(QQuickWindow &w, const QStringList &urls)
{
    waitFor([] { return false; }, 500);
    const long before = rssKb();
    std::vector<Slot> players(urls.size());
    const int cols = 2;
    const double cw = w.width() / 2.0, ch = w.height() / 2.0;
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
    for (Slot &s : players)
        s.item->setSource(nullptr);
    waitFor([] { return false; }, 300);
    return 0;
}
} // namespace

// Measures how late the GUI thread's event loop runs a timer that asks to run every
// kTickMs: the worst lateness is the longest the thread was kept from its events.
class StallProbe
{
public:
    static constexpr int kTickMs = 2;
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            m_worst = std::max(m_worst, now - m_last - kTickMs);
            m_last = now;
            if (onTick)
                onTick();
        });
    }
    void start()
    {
        m_worst = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // The worst lateness since start(), in ms.
    double stop()
    {
        m_timer.stop();
        return m_worst;
    }
    std::function<void()> onTick;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_worst = 0;
};

// Four players (one per url) in a 2x2 grid: start them until each shows its picture,
// let them play while a view-rate reader asks each for its position and duration
// (a seek bar per tile at 60 frames per second), then stop them all.
int stall(QQuickWindow &w, const QStringList &urls)
{
    waitFor([] { return false; }, 500);
    StallProbe probe;
    std::vector<Slot> players(urls.size());
    const double cw = w.width() / 2.0, ch = w.height() / 2.0;
    QElapsedTimer sinceRead;
    double checksum = 0;
    QElapsedTimer longestCall;
    double worstRead = 0;
    auto readAll = [&] {
        if (sinceRead.isValid() && sinceRead.elapsed() < 16)
            return;
        sinceRead.start();
        for (Slot &s : players) {
            if (!s.engine)
                continue;
            longestCall.start();
            checksum += s.engine->position().value_or(0) + s.engine->duration().value_or(0);
            worstRead = std::max(worstRead, longestCall.nsecsElapsed() / 1e6);
        }
    };
    probe.onTick = readAll;

    probe.start();
    QElapsedTimer startClock;
    startClock.start();
    for (int i = 0; i < urls.size(); ++i)
        startSlot(players[i], w, urls[i], QRectF((i % 2) * cw, (i / 2) * ch, cw, ch));
    const double createCallMs = startClock.nsecsElapsed() / 1e6;
    const bool shown = waitFor([&] { return std::all_of(players.begin(), players.end(), [](const Slot &s) { return s.shown; }); }, 60000);
    const double startStall = probe.stop();
    const double startRead = worstRead;
    worstRead = 0;
    const double startMs = startClock.nsecsElapsed() / 1e6;
    if (!shown) {
        std::printf("stall_error=players did not all show a picture\n");
        return 1;
    }

    probe.start();
    waitFor([] { return false; }, 8000);
    const double playStall = probe.stop();
    const double playRead = worstRead;

    probe.onTick = nullptr;
    probe.start();
    QElapsedTimer stopClock;
    stopClock.start();
    for (Slot &s : players) {
        s.item->setSource(nullptr);
        s.engine.reset();
    }
    const double stopCallMs = stopClock.nsecsElapsed() / 1e6;
    waitFor([] { return false; }, 1000);
    const double stopStall = probe.stop();
    for (Slot &s : players)
        delete s.item;

    std::printf("stall_players=%d\nstall_start_all_shown_ms=%.0f\n", int(urls.size()), startMs);
    std::printf("stall_worst_ms_starting=%.1f\nstall_worst_ms_playing=%.1f\nstall_worst_ms_stopping=%.1f\n", startStall,
                playStall, stopStall);
    std::printf("stall_worst_position_read_ms_starting=%.2f\nstall_worst_position_read_ms_playing=%.2f\n", startRead, playRead);
    std::printf("stall_create_calls_ms=%.1f\nstall_stop_calls_ms=%.1f\n", createCallMs, stopCallMs);
    std::printf("stall_worst_ms=%.1f\n", std::max({startStall, playStall, stopStall}));
    return checksum < 0 ? 1 : 0;
}

// Serves a folder on 127.0.0.1 with Range support; prints the port, then serves until killed.
int serve(const QString &root)
{
    LoopbackHttpServer server([root](const LoopbackRequest &r) { return LoopbackResponse::file(root, r.path, r); });
    if (!server.isListening())
        return 1;
    std::printf("%d\n", int(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(app.arguments().at(2));
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_player serve <dir> | first-frame <url> <runs> | rss <url>... | stall <url>...\n");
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
    if (args[1] == QLatin1String("stall"))
        return stall(w, args.mid(2));
    return 2;
}
