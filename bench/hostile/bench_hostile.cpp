// What replies of broken and hostile peers cost, printed as key=value lines beside their
// targets:
//   plist_binary — the worst of the hand-built hostile binary property lists (nesting 30,000
//                  deep, a reference bomb of 2^30 values, a shared chain, a cycle, a count of
//                  2^62): time and peak memory of reading each through PlistCodec::parseReply;
//   plist_xml    — the worst 1 MiB XML ones (openers without closes, nesting, a big text 64
//                  dictionaries deep): the same figures;
//   rewrite      — the media proxy answering an 8 MiB playlist of one-letter segments
//                  (short and long base paths) over loopback: time, status, answer size, peak
//                  memory and the longest stall of the proxy's (the window's) thread meanwhile;
//   planner      — reading a 10,000-segment video and audio playlist pair into a plan and
//                  writing its variant playlist.
//   bench_hostile [--smoke] [figure[:shape]]...   (no figure: all of them)
// "--smoke" shrinks the inputs so the whole run takes a few seconds.
#include "binary_plist_builder.h"
#include "cast/core/hls_alt_audio_planner.h"
#include "cast/core/hls_alt_audio_playlist_renderer.h"
#include "cast/core/media_proxy.h"
#include "cast/protocols/airplay/plist_codec.h"
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "process_status.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace {

bool g_smoke = false;

// Peak memory of `work` above what the process held before it, in MB (the kernel's high-water
// mark is reset first).
struct Cost
{
    double ms = 0;
    double peakMb = 0;
};
Cost measure(const std::function<void()> &work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = kbFromStatus("VmRSS:");
    QElapsedTimer t;
    t.start();
    work();
    const double ms = t.nsecsElapsed() / 1e6;
    return {ms, std::max(0.0, kbFromStatus("VmHWM:") - before) / 1024.0};
}

struct Worst
{
    Cost cost;
    QString shape;
    void consider(const QString &name, const Cost &c)
    {
        std::printf("  %s: %.2f ms, %.1f MB\n", qPrintable(name), c.ms, c.peakMb);
        if (shape.isEmpty() || c.ms > cost.ms) {
            shape = name;
            cost.ms = c.ms;
        }
        cost.peakMb = std::max(cost.peakMb, c.peakMb);
    }
};

bool wanted(const QStringList &selected, const QString &figure, const QString &shape)
{
    if (selected.isEmpty())
        return true;
    return selected.contains(figure) || selected.contains(figure + ":" + shape);
}

// Reads a reply and says how it ended (the error's first words, or what it held).
QString readReply(const QByteArray &bytes)
{
    try {
        const QVariantMap map = PlistCodec::parseReply(bytes);
        return QStringLiteral("read, %1 keys").arg(map.size());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void plistBinaryFigures(const QStringList &selected)
{
    const QList<QPair<QString, QByteArray>> shapes = {
        {"deep", HostilePlists::deepNesting(g_smoke ? 3000 : 30000)},
        {"bomb", HostilePlists::referenceBomb(30)},
        {"chain", HostilePlists::sharedChain(g_smoke ? 500 : 5000)},
        {"cycle", HostilePlists::cycle()},
        {"count", HostilePlists::hugeCount(quint64(1) << 62)},
    };
    Worst worst;
    for (const auto &[name, bytes] : shapes) {
        if (!wanted(selected, "plist_binary", name))
            continue;
        QString outcome;
        const Cost c = measure([&] { outcome = readReply(bytes); });
        worst.consider(QStringLiteral("%1 (%2 bytes): %3").arg(name).arg(bytes.size()).arg(outcome.left(60)), c);
    }
    if (!worst.shape.isEmpty())
        std::printf("plist_binary_worst_ms=%.2f plist_binary_worst_peak_mb=%.1f target_ms<=10 (%s)\n", worst.cost.ms,
                    worst.cost.peakMb, qPrintable(worst.shape.section(':', 0, 0)));
}

void plistXmlFigures(const QStringList &selected)
{
    const qsizetype size = g_smoke ? 128 * 1024 : 1024 * 1024;
    QByteArray openers = "<plist><dict>";
    while (openers.size() < size)
        openers += "<dict><key>k</key><array><string>";
    openers += "</dict></plist>";
    QByteArray deep = "<plist><dict><key>d</key>";
    while (deep.size() < size - 20)
        deep += "<dict><key>k</key>";
    deep += "</dict></plist>";
    // A big text 64 dictionaries deep: each level of a reader that copies its inner text
    // holds one more copy.
    QByteArray text = "<plist><dict>";
    for (int i = 0; i < 64; ++i)
        text += "<key>k</key><dict>";
    text += "<key>t</key><string>" + QByteArray(size - 2000, 'x') + "</string>";
    for (int i = 0; i < 64; ++i)
        text += "</dict>";
    text += "</dict></plist>";
    Worst worst;
    for (const auto &[name, bytes] : {std::pair{QString("openers"), openers}, std::pair{QString("deep"), deep},
                                      std::pair{QString("text"), text}}) {
        if (!wanted(selected, "plist_xml", name))
            continue;
        QString outcome;
        const Cost c = measure([&] { outcome = readReply(bytes); });
        worst.consider(QStringLiteral("%1 (%2 bytes): %3").arg(name).arg(bytes.size()).arg(outcome), c);
    }
    if (!worst.shape.isEmpty())
        std::printf("plist_xml_worst_ms=%.2f plist_xml_worst_peak_mb=%.1f target_ms<=50 (%s)\n", worst.cost.ms,
                    worst.cost.peakMb, qPrintable(worst.shape.section(':', 0, 0)));
}

// An 8 MiB playlist of one-letter segments ("#EXTINF:1,\nx\n", 640,000 of them).
QByteArray hostilePlaylist(qsizetype size)
{
    QByteArray text = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
    const QByteArray segment = "#EXTINF:1,\nx\n";
    text.reserve(size);
    while (text.size() + segment.size() <= size)
        text += segment;
    return text;
}

struct Answer
{
    int status = 0;
    qint64 bytes = 0;
};

// GET over a raw socket, read to the end (the answers here are whole or cut by a close).
Answer fetch(const QUrl &url, int timeoutMs)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    socket.write("GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\nHost: "
                 + url.host().toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray head;
    qint64 body = 0;
    QElapsedTimer t;
    t.start();
    bool ended = false;
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { ended = true; });
    while (!ended && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const QByteArray got = socket.readAll();
        if (!head.contains("\r\n\r\n")) {
            head += got;
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end >= 0) {
                body += head.size() - end - 4;
                head.truncate(end + 4);
            }
        } else {
            body += got.size();
        }
    }
    body += socket.readAll().size();
    return {head.mid(9, 3).toInt(), body};
}

void rewriteFigures(const QStringList &selected)
{
    const QByteArray playlist = hostilePlaylist(g_smoke ? 1024 * 1024 : MediaProxy::kMaxPlaylistBytes);
    // The origin runs on a thread of its own, as a remote one would: the stall measured below
    // is the proxy's alone.
    QThread originThread;
    originThread.start();
    auto *origin = new HttpServer;
    origin->moveToThread(&originThread);
    quint16 originPort = 0;
    QMetaObject::invokeMethod(origin, [&] {
        origin->setRequestFilter([&playlist](const HttpServerRequest &r, HttpResponseWriter *w) {
            const QByteArray small = "#EXTM3U\n#EXTINF:1,\nx\n";
            w->respond(200, {{"Content-Type", "application/vnd.apple.mpegurl"}}, r.path.startsWith("/warm") ? small : playlist);
            return true;
        });
        origin->listen(QHostAddress::LocalHost, 0);
        originPort = origin->port();
    }, Qt::BlockingQueuedConnection);
    const auto stopOrigin = qScopeGuard([&] {
        QMetaObject::invokeMethod(origin, [origin] { delete origin; }, Qt::BlockingQueuedConnection);
        originThread.quit();
        originThread.wait();
    });
    MediaProxy proxy;
    proxy.start("127.0.0.1");
    QElapsedTimer wait;
    wait.start();
    while (!proxy.isRunning() && wait.elapsed() < 5000)
        QCoreApplication::processEvents();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(originPort);
    // Once through every part first: what a process loads on its first request is not the figure.
    fetch(QUrl(proxy.registerMedia(base + "/warm/index.m3u8")), 10000);
    const QList<QPair<QString, QString>> shapes = {
        {"short", base + "/live/index.m3u8"},
        {"long", base + "/" + QString(2000, 'p') + "/index.m3u8"},
    };
    for (const auto &[name, source] : shapes) {
        if (!wanted(selected, "rewrite", name))
            continue;
        // The proxy's thread is the window's: its longest turn is the longest freeze.
        QElapsedTimer sinceTick;
        double stallMs = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            stallMs = std::max(stallMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        Answer answer;
        const Cost c = measure([&] {
            sinceTick.start();
            tick.start();
            answer = fetch(QUrl(proxy.registerMedia(source)), 600000);
            tick.stop();
        });
        std::printf("rewrite_%s_ms=%.0f rewrite_%s_status=%d rewrite_%s_answer_mb=%.1f rewrite_%s_peak_mb=%.1f "
                    "rewrite_%s_stall_ms=%.1f target_stall_ms<=50 (playlist %.1f MB, base path %lld characters)\n",
                    qPrintable(name), c.ms, qPrintable(name), answer.status, qPrintable(name), answer.bytes / 1e6,
                    qPrintable(name), c.peakMb, qPrintable(name), stallMs, playlist.size() / 1e6,
                    static_cast<long long>(QUrl(source).path().size()));
    }
}

QString mediaPlaylist(int segments, const char *prefix)
{
    QString text = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:0\n");
    for (int i = 0; i < segments; ++i)
        text += QStringLiteral("#EXTINF:6.006,\n%1_%2.ts?token=ab12cd\n").arg(QLatin1String(prefix)).arg(i);
    text += QStringLiteral("#EXT-X-ENDLIST\n");
    return text;
}

void plannerFigures(const QStringList &selected)
{
    if (!wanted(selected, "planner", "pair"))
        return;
    const int segments = g_smoke ? 1000 : 10000;
    const QString video = mediaPlaylist(segments, "video");
    const QString audio = mediaPlaylist(segments, "audio");
    const QString videoUrl = QStringLiteral("http://cdn.example/show/video/index.m3u8");
    const QString audioUrl = QStringLiteral("http://cdn.example/show/audio/es.m3u8");
    QList<double> parse, render;
    qsizetype pairs = 0;
    for (int round = 0; round < (g_smoke ? 3 : 21); ++round) {
        QElapsedTimer t;
        t.start();
        HlsAltAudioPlan plan;
        plan.pairs = HlsAltAudioPlanner::_pairSegments(video, videoUrl, audio, audioUrl).value_or(QList<HlsAltAudioSegmentPair>());
        parse << t.nsecsElapsed() / 1e6;
        t.restart();
        const QString text = HlsAltAudioPlaylistRenderer::renderVariant(
            [](int i) { return "http://192.168.1.2:40000/alt-audio/abcdefghijklmnop/seg" + QString::number(i) + ".ts"; }, plan);
        render << t.nsecsElapsed() / 1e6;
        pairs = plan.pairs.size() + (text.isEmpty() ? 1 : 0);
    }
    std::sort(parse.begin(), parse.end());
    std::sort(render.begin(), render.end());
    const double p = parse[parse.size() / 2], r = render[render.size() / 2];
    std::printf("planner_%d_parse_ms=%.2f planner_%d_render_ms=%.2f planner_%d_ms=%.2f target_ms<=20 (pairs %lld)\n", segments,
                p, segments, r, segments, p + r, static_cast<long long>(pairs));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList selected = app.arguments().mid(1);
    g_smoke = selected.removeAll("--smoke") > 0;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    plistBinaryFigures(selected);
    plistXmlFigures(selected);
    rewriteFigures(selected);
    plannerFigures(selected);
    return 0;
}
