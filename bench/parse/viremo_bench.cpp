// Parsing figures for playlists and guides. Each subcommand ends with one line of
// key=value figures; --dump prints what was parsed as JSON lines (for comparing readers).
//
//   viremo-bench m3u FILE [--playlist-url URL] [--threads N] [--dump]
//   viremo-bench xmltv FILE [--dump]
//   viremo-bench jsonguide FILE [--dump]
//   viremo-bench match GUIDEFILE M3UFILE
//   viremo-bench count-lines FILE
// A run that read nothing from its file, or whose two guide lookups disagree, fails.
#include "../common/bench_checks.h"
#include "apps/iptv_player/parsing/epg_guide.h"
#include "apps/iptv_player/parsing/json_guide_reader.h"
#include "apps/iptv_player/parsing/m3u_parser.h"
#include "apps/iptv_player/parsing/xmltv_guide_reader.h"
#include "core/app_config.h"
#include "core/json/ordered_json_writer.h"
#include "process_status.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Times the playlist and guide parsers over files named on the command line. The first argument
// picks a branch of main, which reads its input whole, takes clock and counter readings around the
// work and prints one line of figures. The CPU and page-fault helpers return running totals, so a
// cost is the difference of two calls. Peak memory can't be subtracted that way: it only rises, so
// the m3u branch reads it before its later parses can push it up.
double peakRssMb() { return kbFromStatus("VmHWM:") / 1024.0; }
// Resident memory at this moment, which can fall again, unlike the peak. Main takes it once before
// any file is read, as the base that the later figures are compared with.
double rssMb() { return kbFromStatus("VmRSS:") / 1024.0; }

// Ends the process with status 2 when the file can't be opened, so callers get no error to check.
// An empty file is not an error here and gives an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        std::exit(2);
    }
    return f.readAll();
}

// Minor page faults of the process so far: the first touch of fresh memory.
long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// CPU time of the whole process (every worker thread), in ms.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    // Both fields count: 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// CPU time of this thread (user and system, page faults included), in ms: on a busy machine
// wall-clock figures also hold the time spent waiting for a core.
double threadCpuMs()
{
    timespec ts{};
    // Counts the calling thread alone. Work a parser hands to pool threads shows up only in
    // processCpuMs, which is why the m3u branch prints both.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void printLine(const QByteArray &line)
{
    // Written by length, not as a C string, so a zero byte inside the line would not cut it short.
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

// The time to find every line end of the buffer: the floor any line-based reader pays.
double countLinesMs(const QByteArray &data, qint64 *lines)
{
    // Above any real timing, so the first round always replaces it. The fastest of the five rounds
    // is kept, being the one least disturbed by other work.
    double best = 1e18;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        t.start();
        qint64 n = 0;
        const char *p = data.constData();
        const char *end = p + data.size();
        while (p < end) {
            const void *hit = std::memchr(p, '\n', size_t(end - p));
            // A last line without a newline is not counted: "a\nb" gives 1 and "a\nb\n" gives 2.
            // An empty buffer never enters the loop and gives 0.
            if (!hit)
                break;
            ++n;
            p = static_cast<const char *>(hit) + 1;
        }
        *lines = n;
        best = std::min(best, msSince(t));
    }
    return best;
}

// Fixed to UTC so that dumps from machines in different time zones can be compared. This format
// drops the milliseconds: 1500 prints as 1970-01-01T00:00:01Z.
QString utcIso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate); }

// Prints every lookup name with its key first, then the programmes key by key, in the guide's own
// index order. A key without programmes adds no line to the second part.
void dumpGuide(const EpgGuide &g)
{
    for (int i = 0; i < g.lookupNameCount(); ++i) {
        OrderedJsonWriter w;
        w.beginObject().key(QStringLiteral("lookup")).value(g.lookupName(i)).key(QStringLiteral("key")).value(g.lookupKey(i)).endObject();
        printLine(w.toJson());
    }
    for (int k = 0; k < g.keyCount(); ++k) {
        for (int i = 0; i < g.programmeCountForKey(k); ++i) {
            const EpgGuide::Programme &p = g.programmeAt(k, i);
            OrderedJsonWriter w;
            w.beginObject()
                .key(QStringLiteral("key")).value(g.key(k))
                .key(QStringLiteral("start")).value(utcIso(p.startMs))
                .key(QStringLiteral("stop")).value(utcIso(p.stopMs))
                .key(QStringLiteral("title")).value(g.programmeTitle(p))
                .key(QStringLiteral("description")).value(g.programmeDescription(p))
                .endObject();
            printLine(w.toJson());
        }
    }
}

// Chooses the reader by content, not by file name: a first non-blank '[' means JSON, and
// everything else, empty input included, goes to the XMLTV reader. Only the JSON path writes to
// error.
std::shared_ptr<EpgGuide> loadGuide(QByteArray data, QString *error)
{
    const char *p = data.constData();
    const char *end = p + data.size();
    // The bound is tested before the byte is read, so input that is all blanks stops at end. For
    // "\n [{" the scan stops at '[' and the JSON reader is used.
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
        ++p;
    if (p < end && *p == '[') {
        JsonGuideResult r = JsonGuideReader::_parseJsonEpgStatic(data);
        *error = r.error;
        return r.guide;
    }
    // The scan pointers point into data, so they must not be used once it has been moved away.
    return XmltvGuideReader::_parseEpgStatic(std::move(data));
}

// Returns the exit status so that main can print the help and leave in one statement. The text
// goes to stderr, which keeps stdout for figures.
int usage()
{
    std::fprintf(stderr,
                 "usage: viremo-bench m3u FILE [--playlist-url URL] [--threads N] [--repeat N] [--dump]\n"
                 "       viremo-bench xmltv FILE [--dump]\n"
                 "       viremo-bench jsonguide FILE [--dump]\n"
                 "       viremo-bench match GUIDEFILE M3UFILE\n"
                 "       viremo-bench count-lines FILE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name, the subcommand and a file are the least any subcommand needs, so args[1]
    // and args[2] exist from here on.
    if (args.size() < 3)
        return usage();
    const QString cmd = args[1];
    const bool dump = args.contains(QStringLiteral("--dump"));
    const double baseRss = rssMb();

    if (cmd == QLatin1String("count-lines")) {
        const QByteArray data = readFile(args[2]);
        qint64 lines = 0;
        const double ms = countLinesMs(data, &lines);
        std::printf("lines=%lld count_lines_ms=%.2f bytes=%lld\n", lines, ms, qint64(data.size()));
        return 0;
    }

    if (cmd == QLatin1String("m3u")) {
        std::optional<QString> playlistUrl;
        const qsizetype at = args.indexOf(QStringLiteral("--playlist-url"));
        // indexOf gives -1 for an absent flag, and a flag in last place has no value to take. In
        // both cases playlistUrl stays unset.
        if (at > 0 && at + 1 < args.size())
            playlistUrl = args[at + 1];
        // --threads N: how many workers the parse may use (1 gives the single-core figure).
        const qsizetype threadsAt = args.indexOf(QStringLiteral("--threads"));
        // Has to come before the parse, since it resizes the global pool. Text that is not a
        // number converts to 0 and is raised to 1.
        if (threadsAt > 0 && threadsAt + 1 < args.size())
            QThreadPool::globalInstance()->setMaxThreadCount(std::max(1, args[threadsAt + 1].toInt()));
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        const QByteArray data = readFile(args[2]);
        // The DTT provider as configured (its lists are named by --playlist-url).
        const M3uParser::DttRules dtt{AppConfig::dttDomain(), AppConfig::extraChannelUrl(), AppConfig::extraChannelLogo()};
        qint64 lines = 0;
        const double countMs = countLinesMs(data, &lines);
        QElapsedTimer t;
        // The counters are read before the wall clock starts and again after it is read, so their
        // own cost stays out of parse_ms.
        const double cpu0 = threadCpuMs();
        const double processCpu0 = processCpuMs();
        const long faults0 = minorFaults();
        t.start();
        M3uParseResult r = M3uParser::_parseM3UStatic(data, QStringList(), playlistUrl, dtt);
        const double parseMs = msSince(t);
        const double parseCpuMs = threadCpuMs() - cpu0;
        const double allCpuMs = processCpuMs() - processCpu0;
        const long parseFaults = minorFaults() - faults0;
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.error));
            return 1;
        }
        // Read before the warm parses and the dump, so it reflects the first parse and not what
        // they allocate.
        const double peak = peakRssMb();
        // A second parse into memory the allocator already holds: the parser's own cost
        // without the first touch of fresh pages.
        // --repeat N: the best of N warm parses (default 1).
        const qsizetype repeatAt = args.indexOf(QStringLiteral("--repeat"));
        // At least one round must run, or warmMs would be printed as its 1e18 start value.
        const int repeats = repeatAt > 0 && repeatAt + 1 < args.size() ? std::max(1, args[repeatAt + 1].toInt()) : 1;
        double warmMs = 1e18;
        for (int round = 0; round < repeats; ++round) {
            const qsizetype n = r.channels.size();
            // Drops the previous result before the clock starts: its memory is free for reuse, and
            // the time to destroy it is not charged to the parse.
            r = M3uParseResult();
            QElapsedTimer w;
            w.start();
            r = M3uParser::_parseM3UStatic(data, QStringList(), playlistUrl, dtt);
            warmMs = std::min(warmMs, msSince(w));
            // Every warm parse must give as many entries as the one before it. This is checked
            // only in builds where Q_ASSERT is active.
            Q_ASSERT(r.channels.size() == n);
        }
        // Dumps the last warm parse, after all timing is done, so printing costs nothing in the
        // figures.
        if (dump)
            for (const IptvChannelModel &ch : r.channels)
                printLine(ch.toJsonText());
        // The 0.001 floor keeps the ratios finite when counting takes almost no time: a 2 ms parse
        // over a count of 0 prints 2000.
        std::printf("entries=%lld parse_ms=%.2f parse_cpu_ms=%.2f all_threads_cpu_ms=%.2f threads=%d page_faults=%ld warm_parse_ms=%.2f "
                    "count_lines_ms=%.2f lines=%lld parse_over_count=%.1f warm_over_count=%.1f file_mb=%.1f "
                    "peak_rss_mb=%.1f base_rss_mb=%.1f\n",
                    qint64(r.channels.size()), parseMs, parseCpuMs, allCpuMs, threads, parseFaults, warmMs, countMs, lines, parseMs / std::max(countMs, 0.001),
                    warmMs / std::max(countMs, 0.001), double(data.size()) / 1048576.0, peak, baseRss);
        BenchChecks::count("entries", r.channels.size());
        return BenchChecks::exitCode();
    }

    if (cmd == QLatin1String("xmltv") || cmd == QLatin1String("jsonguide")) {
        QByteArray data = readFile(args[2]);
        // Taken now because the xmltv path moves data into its reader, after which its size no
        // longer tells the file's.
        const double fileMb = double(data.size()) / 1048576.0;
        QElapsedTimer t;
        const double cpu0 = threadCpuMs();
        t.start();
        std::shared_ptr<EpgGuide> guide;
        QString error;
        if (cmd == QLatin1String("xmltv")) {
            guide = XmltvGuideReader::_parseEpgStatic(std::move(data));
        } else {
            JsonGuideResult r = JsonGuideReader::_parseJsonEpgStatic(data);
            guide = r.guide;
            error = r.error;
        }
        const double parseMs = msSince(t);
        const double parseCpuMs = threadCpuMs() - cpu0;
        // Only the JSON reader reports an error text, so for xmltv this check passes and the
        // programme count below is what can fail the run.
        BenchChecks::expect(error.isEmpty(), "the guide was read without error");
        if (!error.isEmpty())
            std::fprintf(stderr, "guide error: %s\n", qPrintable(error));
        if (dump)
            dumpGuide(*guide);
        const double peak = peakRssMb();
        // peak_over_file leaves out what the process held before reading: a peak of 300 MB, a base
        // of 50 and a file of 100 give 2.5.
        std::printf("channels=%d programmes=%d parse_ms=%.2f parse_cpu_ms=%.2f keys=%d file_mb=%.1f peak_rss_mb=%.1f "
                    "base_rss_mb=%.1f peak_over_file=%.2f\n",
                    guide->lookupNameCount(), guide->programmeCount(), parseMs, parseCpuMs, guide->keyCount(), fileMb, peak,
                    baseRss, (peak - baseRss) / std::max(fileMb, 0.001));
        BenchChecks::count("programmes", guide->programmeCount());
        return BenchChecks::exitCode();
    }

    if (cmd == QLatin1String("match")) {
        if (args.size() < 4)
            return usage();
        QString error;
        QElapsedTimer load;
        load.start();
        // The file is read inside the timed span, so guide_load_ms covers disk and parsing
        // together. The playlist is read and parsed outside every clock.
        std::shared_ptr<EpgGuide> guide = loadGuide(readFile(args[2]), &error);
        const double guideMs = msSince(load);
        const QByteArray list = readFile(args[3]);
        M3uParseResult r = M3uParser::_parseM3UStatic(list, QStringList(), std::nullopt);
        QElapsedTimer t;
        const double cpu0 = threadCpuMs();
        t.start();
        qint64 matched = 0;
        // A negative index means the guide has no key for the channel.
        for (const IptvChannelModel &ch : r.channels)
            if (guide->matchKeyIndex(ch) >= 0)
                ++matched;
        const double ms = msSince(t);
        const double cpuMs = threadCpuMs() - cpu0;
        // The same with the programme lists built (once per guide channel, then cached).
        QElapsedTimer lists;
        lists.start();
        qint64 withLists = 0;
        for (const IptvChannelModel &ch : r.channels)
            if (!guide->getEpgForChannel(ch).isEmpty())
                ++withLists;
        const double listsMs = msSince(lists);
        std::printf("channels=%lld matched=%lld ms=%.2f cpu_ms=%.2f with_lists_ms=%.2f guide_load_ms=%.2f "
                    "peak_rss_mb=%.1f\n",
                    qint64(r.channels.size()), matched, ms, cpuMs, listsMs, guideMs, peakRssMb());
        // The two passes count different things, a key found and a list that isn't empty, so a
        // channel matched to a key without programmes makes them differ and fails the run.
        if (withLists != matched)
            std::fprintf(stderr, "lookup and lists disagree: %lld vs %lld\n", matched, withLists);
        BenchChecks::expect(withLists == matched, "the guide lookup and the programme lists agree");
        BenchChecks::count("channels", r.channels.size());
        return BenchChecks::exitCode();
    }
    // Every known subcommand has returned by now, so only an unknown one gets here.
    return usage();
}
