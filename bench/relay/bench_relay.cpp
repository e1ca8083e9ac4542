// Throughput of the LAN proxy on loopback, measured with curl in the same run:
//   direct  — curl fetches the file from the upstream server (another process);
//   stream  — curl fetches it through the proxy's "/stream" relay of that upstream;
//   file    — curl fetches the same file from disk through the proxy's "/file" route.
// Prints key=value lines (MB/s, best of the rounds, and the ratios to direct).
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
#include <cstdio>

namespace {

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
    QSocketNotifier stdinClosed(0, QSocketNotifier::Read);
    QObject::connect(&stdinClosed, &QSocketNotifier::activated, qApp, [] {
        char buf[64];
        if (std::fread(buf, 1, sizeof buf, stdin) == 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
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
    QSocketNotifier stdinClosed(0, QSocketNotifier::Read);
    QObject::connect(&stdinClosed, &QSocketNotifier::activated, qApp, [] {
        char buf[64];
        if (std::fread(buf, 1, sizeof buf, stdin) == 0)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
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
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1024 * 1024, '\x47');
        for (qint64 i = 0; i < sizeMb; ++i) {
            block[int(i % block.size())] = char(i);
            f.write(block);
        }
    }
    const qint64 bytes = sizeMb * 1024 * 1024;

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

    double bestDirect = -1, bestStream = -1, bestFile = -1;
    for (int i = 0; i < rounds; ++i) {
        bestDirect = qMax(bestDirect, curlSpeed(direct, bytes));
        bestStream = qMax(bestStream, curlSpeed(proxy.proxyUrl(), bytes));
        bestFile = qMax(bestFile, curlSpeed(proxy.fileUrl(file), bytes));
    }
    proxy.stop();
    upstream.closeWriteChannel();
    if (!upstream.waitForFinished(10000))
        upstream.kill();

    std::printf("relay_size_mb=%lld\n", sizeMb);
    std::printf("relay_rounds=%d\n", rounds);
    std::printf("direct_curl_mb_s=%.1f\n", bestDirect);
    std::printf("proxy_stream_mb_s=%.1f\n", bestStream);
    std::printf("proxy_file_mb_s=%.1f\n", bestFile);
    std::printf("proxy_stream_ratio=%.2f\n", bestDirect > 0 ? bestStream / bestDirect : 0.0);
    std::printf("proxy_file_ratio=%.2f\n", bestDirect > 0 ? bestFile / bestDirect : 0.0);
    std::printf("target_ratio=0.80\n");
    return bestDirect > 0 && bestStream > 0 && bestFile > 0 ? 0 : 1;
}
