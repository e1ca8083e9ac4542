// Endless list and guide downloads: a process of its own (tests/peers/http_origin.py) sends a
// body that never ends, as fast as it can. The app downloads it as the list provider does (its
// deadline and its size cap), then loads a guide from endless sources as the guide service does
// (the JSON guide, then the XMLTV fallback, each up to the guide cap). Prints key=value lines:
// the cap the list stopped at and why, how long it took, the worst event-loop stall while it ran
// (the longest gap between two ticks of a 5 ms timer: target <= 50 ms) and the peak resident
// memory it added; then the same for the guide (guide_...).
//   bench_list_download [list_cap_mib [guide_cap_mib]]   (default: the services' own caps)
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/services/iptv_epg_service.h"
#include "child_http_origin.h"
#include "core/net/http_client.h"
#include "event_loop_gaps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const IptvNotifier::Options listOptions;
    const qint64 cap = argc > 1 ? qint64(atoi(argv[1])) * 1024 * 1024 : listOptions.playlistMaxBytes;

    QTemporaryDir empty;
    ChildHttpOrigin origin;
    if (const QString error = origin.start(empty.path()); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QUrl url = origin.url(QStringLiteral("/endless/live.m3u"));

    HttpRequestOptions options;
    options.deadlineMs = listOptions.playlistDeadlineMs;
    options.maxBodyBytes = cap;
    const qint64 residentBefore = EventLoopGaps::residentBytes();
    EventLoopGaps gaps;
    QElapsedTimer clock;
    clock.start();
    const HttpResponse response = QCoro::waitFor(HttpClient::fetch(url, options));
    const double seconds = clock.elapsed() / 1000.0;

    std::printf("cap_mib=%lld\n", cap / (1024 * 1024));
    std::printf("error=%s\n", qPrintable(response.errorString.isEmpty() ? QStringLiteral("none") : response.errorString));
    std::printf("too_large=%d\n", response.tooLarge ? 1 : 0);
    std::printf("seconds=%.2f\n", seconds);
    std::printf("worst_stall_ms=%lld (target <= 50)\n", gaps.worstGapMs());
    std::printf("timer_ticks=%lld\n", gaps.ticks());
    std::printf("peak_memory_added_mib=%.1f\n", (EventLoopGaps::peakResidentBytes() - residentBefore) / 1048576.0);
    if (!response.tooLarge)
        return 1;

    // The guide: both sources endless, so both downloads end at the guide cap.
    IptvEpgService::Options guideOptions;
    guideOptions.jsonGuideUrl = origin.url(QStringLiteral("/endless/TV.json"));
    guideOptions.xmltvUrl = origin.url(QStringLiteral("/endless/guiatv.xml"));
    guideOptions.jsonTimeoutMs = guideOptions.xmltvTimeoutMs = 600000; // the cap, not the clock, ends them
    if (argc > 2)
        guideOptions.maxGuideBytes = qint64(atoi(argv[2])) * 1024 * 1024;
    IptvEpgService guide(guideOptions);
    EventLoopGaps guideGaps;
    clock.restart();
    const bool loaded = QCoro::waitFor(guide.loadEpg());
    std::printf("guide_cap_mib=%lld\n", guideOptions.maxGuideBytes / (1024 * 1024));
    std::printf("guide_loaded=%d\n", loaded ? 1 : 0);
    std::printf("guide_seconds=%.2f\n", clock.elapsed() / 1000.0);
    std::printf("guide_worst_stall_ms=%lld (target <= 50)\n", guideGaps.worstGapMs());
    std::printf("guide_timer_ticks=%lld\n", guideGaps.ticks());
    std::printf("guide_peak_memory_added_mib=%.1f\n", guideGaps.peakGrowthBytes() / 1048576.0);
    return loaded ? 1 : 0;
}
