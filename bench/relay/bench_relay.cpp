// Throughput of the LAN proxy on loopback, measured with curl in the same run:
//   direct  — curl fetches the file from the upstream server (another process);
//   stream  — curl fetches it through the proxy's "/stream" relay of that upstream;
//   file    — curl fetches the same file from disk through the proxy's "/file" route;
//   cast    — curl fetches it through the cast media proxy's "/stream/" route, with the DVB
//             table stripping on and off (on must keep at least 0.9× the speed of off).
// The three alternate round by round; prints key=value lines: MB/s (median and best of the
// rounds), the ratios of the medians to direct, and the target ratio each must reach.
#include "cast/core/media_proxy.h"
#include "core/net/file_sender.h"
#include "core/net/http_server.h"
#include "core/utils/iptv_local_proxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <algorithm>
#include <cstdio>

namespace {

// Runs the event loop until standard input closes (the driving script ends it that way).
int runUntilStdinCloses()
{
    QSocketNotifier stdinClosed(0, QSocketNotifier::Read);
    QObject::connect(&stdinClosed, &QSocketNotifier::activated, qApp, [] {
        char buf[64];
        if (std::fread(buf, 1, sizeof buf, stdin) == 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

// Upstream mode: serves FILE at "/media.ts" until standard input closes.
int runUpstream(const QString &file)
{
    HttpServer server;
    server.addRoute("/media.ts", [file](const HttpServerRequest &r, HttpResponseWriter *w) {
        FileSender::Options o;
        o.headers = {{"Content-Type", "video/mp2t"}};
        FileSender::send(file, r, w, o);
    });
    if (!server.listen(QHostAddress::LocalHost))
        return 1;
    std::printf("port %u\n", server.port());
    std::fflush(stdout);
    return runUntilStdinCloses();
}

// Profiling mode: a proxy of URL alone, its "/stream" address printed, until standard input closes
// (perf record -p <pid> while curl fetches that address).
int runProxyOnly(const QString &url)
{
    IptvLocalProxy &proxy = IptvLocalProxy::_instance();
    if (!proxy.start(url))
        return 1;
    std::printf("%s\n", qPrintable(proxy.proxyUrl()));
    std::fflush(stdout);
    return runUntilStdinCloses();
}

// Runs curl while this process keeps serving; MB/s as curl measured it, -1 on failure.
double curlSpeed(const QString &url, qint64 expectedBytes)
{
    QProcess curl;
    QEventLoop loop;
    // Wait in the event loop (as the app does) rather than spinning processEvents, which
    // would compete with the proxy for this thread.
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&curl, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    curl.start("curl", {"-s", "-o", "/dev/null", "-w", "%{speed_download} %{size_download}", url});
    if (!curl.waitForStarted(10000))
        return -1;
    if (curl.state() != QProcess::NotRunning)
        loop.exec();
    const QList<QByteArray> out = curl.readAllStandardOutput().trimmed().split(' ');
    if (curl.exitCode() != 0 || out.value(1).toLongLong() != expectedBytes)
        return -1;
    return out.value(0).toDouble() / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == "--upstream")
        return runUpstream(args.value(2));
    if (args.value(1) == "--proxy")
        return runProxyOnly(args.value(2));

    const qint64 sizeMb = args.value(1, "512").toLongLong();
    const int rounds = args.value(2, "3").toInt();
    QTemporaryDir dir;
    const QString downloads = dir.filePath("iptv_downloads");
    QDir().mkpath(downloads);
    const QString file = downloads + "/Bench_1.ts";
    // A real transport stream: 188-byte packets of one video PID, with a service-description
    // packet (PID 0x11, stripped by the cast proxy) every 1,000 packets.
    const qint64 packets = sizeMb * 1024 * 1024 / 188;
    qint64 serviceTablePackets = 0;
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block;
        block.reserve(188 * 1000);
        for (qint64 i = 0; i < packets; ++i) {
            const bool table = i % 1000 == 999;
            serviceTablePackets += table;
            QByteArray packet(188, char(i & 0xff));
            packet[0] = '\x47';
            packet[1] = char(table ? 0x40 : 0x41);
            packet[2] = char(table ? 0x11 : 0x00);
            packet[3] = char(0x10 | (i & 0x0f));
            block += packet;
            if (block.size() >= 188 * 1000 || i + 1 == packets) {
                f.write(block);
                block.clear();
            }
        }
    }
    const qint64 bytes = packets * 188;
    const qint64 strippedBytes = bytes - serviceTablePackets * 188;

    QProcess upstream;
    upstream.start(app.applicationFilePath(), {"--upstream", file});
    if (!upstream.waitForReadyRead(20000))
        return 1;
    const QByteArray port = upstream.readLine().trimmed().split(' ').value(1);
    const QString direct = "http://127.0.0.1:" + QString::fromLatin1(port) + "/media.ts";

    IptvLocalProxy &proxy = IptvLocalProxy::_instance();
    proxy.setServedFoldersProvider([downloads] { return QStringList{downloads}; });
    if (!proxy.start(direct))
        return 1;

    MediaProxy castProxy;
    QCoro::waitFor(castProxy.start(QStringLiteral("127.0.0.1")));
    const QString stripped = castProxy.registerMedia(direct, true);
    const QString unstripped = castProxy.registerMedia(direct, false);

    QList<double> directs, streams, files, castOn, castOff;
    for (int i = 0; i < rounds; ++i) {
        directs.append(curlSpeed(direct, bytes));
        streams.append(curlSpeed(proxy.proxyUrl(), bytes));
        files.append(curlSpeed(proxy.fileUrl(file), bytes));
        castOn.append(curlSpeed(stripped, strippedBytes));
        castOff.append(curlSpeed(unstripped, bytes));
    }
    proxy.stop();
    QCoro::waitFor(castProxy.stop());
    upstream.closeWriteChannel();
    if (!upstream.waitForFinished(10000))
        upstream.kill();

    // A failed round (-1) sorts first and drags the median down: it shows.
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? -1.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    auto best = [](const QList<double> &v) { return v.isEmpty() ? -1.0 : *std::max_element(v.begin(), v.end()); };
    const double mDirect = median(directs), mStream = median(streams), mFile = median(files);
    const double streamRatio = mDirect > 0 ? mStream / mDirect : 0.0;
    const double fileRatio = mDirect > 0 ? mFile / mDirect : 0.0;
    constexpr double kTarget = 0.80;

    std::printf("relay_size_mb=%lld\n", sizeMb);
    std::printf("relay_rounds=%d\n", rounds);
    std::printf("direct_curl_mb_s=%.1f (best %.1f)\n", mDirect, best(directs));
    std::printf("proxy_stream_mb_s=%.1f (best %.1f)\n", mStream, best(streams));
    std::printf("proxy_file_mb_s=%.1f (best %.1f)\n", mFile, best(files));
    std::printf("target_ratio=%.2f\n", kTarget);
    std::printf("proxy_stream_ratio=%.2f (%s)\n", streamRatio, streamRatio >= kTarget ? "meets target" : "BELOW TARGET");
    std::printf("proxy_file_ratio=%.2f (%s)\n", fileRatio, fileRatio >= kTarget ? "meets target" : "BELOW TARGET");
    const double mOn = median(castOn), mOff = median(castOff);
    const double stripRatio = mOff > 0 ? mOn / mOff : 0.0;
    constexpr double kStripTarget = 0.90;
    std::printf("cast_stream_strip_on_mb_s=%.1f (best %.1f)\n", mOn, best(castOn));
    std::printf("cast_stream_strip_off_mb_s=%.1f (best %.1f)\n", mOff, best(castOff));
    std::printf("cast_strip_ratio=%.2f target>=%.2f (%s)\n", stripRatio, kStripTarget,
                stripRatio >= kStripTarget ? "meets target" : "BELOW TARGET");
    const bool allRan = !directs.contains(-1.0) && !streams.contains(-1.0) && !files.contains(-1.0)
                        && !castOn.contains(-1.0) && !castOff.contains(-1.0);
    return allRan ? 0 : 1;
}
