// An endless list download: a process of its own (tests/peers/http_origin.py) sends a list body
// that never ends, as fast as it can, and the app downloads it as the list provider does (its
// deadline and its size cap). Prints key=value lines: the bytes the download stopped at, how long
// it took, the worst event-loop stall while it ran (the longest gap between two ticks of a 5 ms
// timer: target <= 50 ms) and the peak resident memory it added.
//   bench_list_download [cap_mib]      (default: the list provider's own cap)
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "core/net/http_client.h"
#include "event_loop_gaps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <QFile>
#include <cstdio>

namespace {
// The process's peak resident memory so far (VmHWM), in bytes.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const IptvNotifier::Options listOptions;
    const qint64 cap = argc > 1 ? qint64(atoi(argv[1])) * 1024 * 1024 : listOptions.playlistMaxBytes;

    QTemporaryDir empty;
    QProcess origin;
    origin.start(QStringLiteral("python3"), {QStringLiteral(VIREMO_SOURCE_DIR "/tests/peers/http_origin.py"),
                                             QStringLiteral("--dir"), empty.path()});
    if (!origin.waitForStarted(20000) || !origin.waitForReadyRead(20000)) {
        std::fprintf(stderr, "the origin did not start\n");
        return 1;
    }
    const QByteArray line = origin.readLine().trimmed();
    if (!line.startsWith("port ")) {
        std::fprintf(stderr, "the origin did not listen: %s\n", line.constData());
        return 1;
    }
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/endless/live.m3u").arg(QString::fromLatin1(line.mid(5))));

    HttpRequestOptions options;
    options.deadlineMs = listOptions.playlistDeadlineMs;
    options.maxBodyBytes = cap;
    const qint64 residentBefore = EventLoopGaps::residentBytes();
    EventLoopGaps gaps;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = QCoro::waitFor(HttpClient::fetch(url, options));
    const double seconds = clock.elapsed() / 1000.0;
    origin.kill();
    origin.waitForFinished(5000);

    std::printf("cap_mib=%lld\n", cap / (1024 * 1024));
    std::printf("error=%s\n", qPrintable(response.errorString.isEmpty() ? QStringLiteral("none") : response.errorString));
    std::printf("too_large=%d\n", response.tooLarge ? 1 : 0);
    std::printf("seconds=%.2f\n", seconds);
    std::printf("worst_stall_ms=%lld\n", gaps.worstGapMs());
    std::printf("timer_ticks=%lld\n", gaps.ticks());
    std::printf("peak_memory_added_mib=%.1f\n", (peakResidentBytes() - residentBefore) / 1048576.0);
    return response.tooLarge ? 0 : 1;
}
