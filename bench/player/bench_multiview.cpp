// Multi-view figures on the real player screen (the app's root view, the grid and its
// players), printed as key=value lines:
//   bench_multiview grid <slots> <settle_s> <measure_s> <long_s> <cache_bytes> <url>...
//       the grid with `slots` channels playing (0: the grid with empty slots), audio to the null
//       output: RSS after settle_s, frame times (median, p95) and CPU seconds per second over
//       measure_s, and RSS again after long_s (0: not measured). cache_bytes > 0 sets each
//       player's demuxer read-ahead (and read-behind) to that many bytes instead of the app's.
//   bench_multiview keystroke <entries>
//       the chooser on a generated list of `entries`: each keystroke typed into its search
//       field, from the key event until the list has laid out its new rows.
// Runs in a real window (Xvfb) with the OpenGL scene graph.
#include "app_main.h"
#include "app_test.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "bench_timing.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "generated_playlist.h"
#include "media/media_engine_init.h"
#include "media/mpv/mpv_engine.h"
#include "media/mpv_playback_engine.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QQuickItem>
#include <QQuickView>
#include <cstdio>
#include <sys/resource.h>

namespace {
// Lets the app run for `ms` without spinning (the CPU figure counts only the app's own work).
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        idle(5);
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

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *c : root->childItems())
        if (QQuickItem *f = findItem(c, name))
            return f;
    return nullptr;
}

struct Screen
{
    QQuickView view;
    IptvPlayerScreenState *state = nullptr;

    bool open(const IptvChannelList &channels)
    {
        view.resize(1280, 720);
        AppMain::runRootView(&view);
        view.show();
        if (!waitFor([&] { return view.isExposed(); }, 10000))
            return false;
        IptvNotifier &iptv = iptvProvider();
        waitFor([&] { return !iptv.state().isLoading; }, 30000);
        IptvState s = iptv.state();
        s.channels = channels;
        iptv.publishForTesting(s);
        Navigator::navigatorKey()->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        return waitFor([&] {
            auto *stack = view.rootObject()->findChild<QQuickItem *>("navigatorStack");
            QQuickItem *page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
            state = page ? page->property("screenState").value<IptvPlayerScreenState *>() : nullptr;
            return state != nullptr;
        }, 10000);
    }
};

// Frame intervals as the window swaps them (the render thread may emit).
class FrameClock
{
public:
    explicit FrameClock(QQuickWindow *w)
    {
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [this] {
            QMutexLocker lock(&m_mutex);
            if (m_running)
                m_times.append(m_clock.nsecsElapsed() / 1e6);
        }, Qt::DirectConnection);
    }
    void start()
    {
        QMutexLocker lock(&m_mutex);
        m_times.clear();
        m_clock.start();
        m_running = true;
    }
    Stats stop()
    {
        QMutexLocker lock(&m_mutex);
        m_running = false;
        Stats s;
        for (int i = 1; i < m_times.size(); ++i)
            s.add(m_times[i] - m_times[i - 1]);
        return s;
    }

private:
    QMutex m_mutex;
    QElapsedTimer m_clock;
    QList<double> m_times;
    bool m_running = false;
};

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(p * v.size()))];
}

int grid(const QStringList &args)
{
    const int slotCount = args.value(0).toInt();
    const int settle = args.value(1).toInt(), measure = args.value(2).toInt(), longRun = args.value(3).toInt();
    const qint64 cacheBytes = args.value(4).toLongLong();
    const QStringList urls = args.mid(5);
    if (slotCount < 0 || slotCount > 4 || urls.size() < slotCount)
        return 2;
    IptvVideoPlayerState::setDefaultEngineFactory([cacheBytes](const QString &url) -> std::unique_ptr<IptvPlaybackEngine> {
        auto engine = std::make_unique<MpvPlaybackEngine>(url, MpvPlaybackEngine::Config{true, "null"});
        if (cacheBytes > 0) {
            engine->engine()->setProperty("demuxer-max-bytes", cacheBytes);
            engine->engine()->setProperty("demuxer-max-back-bytes", cacheBytes);
        }
        return engine;
    });
    QList<IptvChannelModel> channels;
    for (int i = 0; i < urls.size(); ++i) {
        IptvChannelModel c;
        c.name = QStringLiteral("Canal %1").arg(i);
        c.streamUrl = urls[i];
        channels.append(c);
    }
    Screen screen;
    if (!screen.open(channels)) {
        std::printf("grid_error=screen did not open\n");
        return 1;
    }
    MultiViewController *mv = screen.state->multiView();
    mv->setMultiView(true);
    if (slotCount > 2)
        mv->switchScreenCount();
    for (int i = 0; i < slotCount; ++i) {
        mv->_showChannelSelectorForSlot(i);
        mv->setChooserFilter(channels[i].name);
        if (!QCoro::waitFor(mv->_chooseChannel(0))) {
            std::printf("grid_error=slot %d not filled\n", i);
            return 1;
        }
    }
    mv->makeSlotAudible(0);
    const auto playing = [&] {
        for (int i = 0; i < slotCount; ++i) {
            QQuickItem *p = findItem(screen.view.contentItem(), QStringLiteral("multiViewPlayer_%1").arg(i));
            auto *ps = p ? p->property("playerState").value<IptvVideoPlayerState *>() : nullptr;
            if (!ps || !ps->player() || !ps->player()->isPlaying())
                return false;
        }
        return true;
    };
    if (!waitFor(playing, 60000)) {
        std::printf("grid_error=players did not all play\n");
        return 1;
    }
    idle(settle * 1000);
    std::printf("grid_slots=%d\ngrid_rss_after_%ds_kb=%ld\n", slotCount, settle, rssKb());

    FrameClock clock(&screen.view);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    clock.start();
    idle(measure * 1000);
    // Playing slots draw at the stream's rate; the idle grid has nothing to redraw and draws
    // no frame at all, which is what it should do.
    const Stats frames = clock.stop();
    const double cpu = (cpuSeconds() - cpuBefore) / (wall.nsecsElapsed() / 1e9);
    std::printf("grid_frames=%lld\ngrid_frame_ms_median=%.1f\ngrid_frame_ms_p95=%.1f\ngrid_cpu_s_per_s=%.2f\n",
                BenchChecks::count("grid_frames", frames.ms.size(), slotCount > 0 ? 1 : 0), frames.median(), percentile(frames.ms, 0.95),
                BenchChecks::figure("grid_cpu_s_per_s", cpu));
    if (longRun > 0) {
        idle(longRun * 1000);
        std::printf("grid_rss_after_%ds_kb=%ld\n", settle + measure + longRun, rssKb());
    }
    return BenchChecks::exitCode();
}

int keystroke(const QStringList &args)
{
    const int entries = args.value(0, QStringLiteral("100000")).toInt();
    Screen screen;
    if (!screen.open(generatedPlaylist(entries))) {
        std::printf("keystroke_error=screen did not open\n");
        return 1;
    }
    MultiViewController *mv = screen.state->multiView();
    mv->setMultiView(true);
    idle(300);
    mv->_showChannelSelectorForSlot(0);
    QQuickItem *field = nullptr;
    if (!waitFor([&] {
            field = findItem(screen.view.contentItem(), QStringLiteral("multiViewChooserField"));
            return field && field->hasActiveFocus();
        }, 5000)) {
        std::printf("keystroke_error=chooser field not focused\n");
        return 1;
    }
    QQuickItem *list = findItem(screen.view.contentItem(), QStringLiteral("multiViewChooserList"));
    idle(300);
    // Typing "max plus 1" and erasing it again: broad and narrow filters.
    const QString typed = QStringLiteral("max plus 1");
    Stats stats;
    auto send = [&](int key, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QElapsedTimer t;
        t.start();
        QCoreApplication::sendEvent(&screen.view, &press);
        // The list lays its rows out before the next frame: do it here, inside the timing.
        if (list)
            QMetaObject::invokeMethod(list, "forceLayout");
        stats.add(t.nsecsElapsed() / 1e6);
        QCoreApplication::sendEvent(&screen.view, &release);
        idle(30);
    };
    for (const QChar ch : typed)
        send(ch == QLatin1Char(' ') ? Qt::Key_Space
             : ch.isDigit()       ? Qt::Key_0 + (ch.unicode() - '0')
                                  : Qt::Key_A + (ch.toUpper().unicode() - 'A'),
             QString(ch));
    const int narrowed = mv->chooserItems()->count();
    for (int i = 0; i < typed.size(); ++i)
        send(Qt::Key_Backspace, QString());
    std::printf("keystroke_entries=%d\nkeystroke_rows_after_typing=%d\nkeystroke_rows_after_erasing=%d\n", entries, narrowed,
                mv->chooserItems()->count());
    print("keystroke", stats);
    QStringList each;
    for (double ms : stats.ms)
        each << QString::number(ms, 'f', 1);
    std::printf("keystroke_each_ms=%s\n", qPrintable(each.join(QLatin1Char(','))));
    return BenchChecks::exitCode();
}
} // namespace

int main(int argc, char *argv[])
{
    prepareScreenTestProcess(Picture::Drawn);
    QGuiApplication app(argc, argv);
    MediaEngineInit::ensureInitialized();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("grid"))
        return grid(args.mid(2));
    if (args.size() >= 2 && args[1] == QLatin1String("keystroke"))
        return keystroke(args.mid(2));
    std::fprintf(stderr, "usage: bench_multiview grid <slotCount> <settle_s> <measure_s> <long_s> <cache_bytes> <url>... | keystroke <entries>\n");
    return 2;
}
