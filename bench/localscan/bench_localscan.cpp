// The slideshow's folder scan on a warm local disk: a folder of pictures (mixed-case
// extensions, hidden ones) among text files, sub-folders and links. Prints the scan with
// its filter and sort beside a plain QDir::entryInfoList pass, and the worst delay of the
// UI event loop while scans run on the worker.
#include "apps/iptv_player/screens/local/local_folder_scanner.h"
#include "bench_timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}

void fill(const QString &folder, int pictures, int others)
{
    static const char *extensions[] = {"jpg", "JPG", "jpeg", "png", "PNG", "webp", "gif"};
    for (int i = 0; i < pictures; ++i) {
        const QString prefix = i % 50 == 0 ? QStringLiteral(".img_") : QStringLiteral("IMG_");
        touch(QStringLiteral("%1/%2%3.%4").arg(folder, prefix).arg(i).arg(QLatin1String(extensions[i % 7])));
    }
    for (int i = 0; i < others; ++i) {
        if (i % 10 == 0)
            QDir(folder).mkdir(QStringLiteral("album_%1.jpg").arg(i)); // a folder with a picture's name
        else if (i % 10 == 1)
            QFile::link(QStringLiteral("%1/missing_%2.png").arg(folder).arg(i), QStringLiteral("%1/broken_%2.png").arg(folder).arg(i));
        else
            touch(QStringLiteral("%1/notes_%2.txt").arg(folder).arg(i));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int pictures = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    const int others = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 1000;
    QTemporaryDir dir;
    fill(dir.path(), pictures, others);
    std::printf("pictures=%d\nentries=%d\n", pictures, pictures + others);

    // Warm the directory cache first: the target is for a warm local disk.
    int found = int(LocalFolderScanner::scan(dir.path()).size());
    std::printf("pictures_found=%d\n", found);

    const int runs = 7;
    Stats scan, listing;
    for (int i = 0; i < runs; ++i) {
        scan.add(timeMs([&] { found = int(LocalFolderScanner::scan(dir.path()).size()); }));
        listing.add(timeMs([&] { (void)QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden); }));
    }
    print("scan_filter_sort", scan);
    std::printf("scan_target_ms=150\n");
    print("qdir_entry_info_list", listing);

    // The UI loop while scans run on the worker: a zero-interval timer measures the gaps
    // between its turns.
    double worstGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        worstGap = std::max(worstGap, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer sinceStart;
    sinceStart.start();
    sinceTick.start();
    ticker.start();
    Stats worstPerScan;
    for (int i = 0; i < runs; ++i) {
        const double before = worstGap;
        worstGap = 0;
        QFutureWatcher<QStringList> watcher;
        QEventLoop loop;
        QObject::connect(&watcher, &QFutureWatcher<QStringList>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(LocalFolderScanner::scanInBackground(dir.path()));
        loop.exec();
        worstPerScan.add(worstGap);
        worstGap = std::max(worstGap, before);
    }
    ticker.stop();
    const double duringScans = worstGap;
    const qint64 scansTookMs = sinceStart.elapsed();
    // The same loop for as long with no scan: what the machine's own load costs.
    worstGap = 0;
    sinceTick.restart();
    ticker.start();
    QEventLoop idle;
    QTimer::singleShot(int(scansTookMs), &idle, &QEventLoop::quit);
    idle.exec();
    ticker.stop();
    std::printf("ui_loop_worst_delay_during_scan_ms=%.3f\nui_loop_target_ms=16\n", duringScans);
    std::printf("ui_loop_worst_delay_without_scan_ms=%.3f\n", worstGap);
    // Each scan's own worst delay: the median tells a steady cost from the odd descheduling.
    print("ui_loop_worst_delay_per_scan", worstPerScan);
    // For contrast: the same scan on the UI thread stalls the loop for all of its time.
    std::printf("ui_loop_stall_if_scanned_on_ui_thread_ms=%.3f\n", scan.median());
    BenchChecks::count("pictures_found", found);
    BenchChecks::figure("ui_loop_worst_delay_during_scan_ms", duringScans);
    return BenchChecks::exitCode();
}
