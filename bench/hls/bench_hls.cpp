// Cost of the two uses of a long HLS media playlist (relative segment addresses, as live
// and catch-up lists carry them):
//   rewrite — the cast media proxy turning every address into one of its own;
//   parse   — the shared playlist reader alone (lines, tags, segments; nothing resolved);
//   read    — the recorder reading the segment addresses of the list it polls (parse and resolve).
// Prints one key=value line: the best and median milliseconds of the rounds, and the target.
//   bench_hls [SEGMENTS] [ROUNDS]
#include "apps/iptv_player/services/hls_playlist_reader.h"
#include "cast/utils/hls_parser.h"
#include "core/hls/hls_playlist.h"

#include <QElapsedTimer>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString mediaPlaylist(int segments)
{
    QString text = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:1000\n");
    for (int i = 0; i < segments; ++i) {
        if (i % 500 == 0)
            text += QStringLiteral("#EXT-X-PROGRAM-DATE-TIME:2026-12-17T10:00:00Z\n");
        text += QStringLiteral("#EXTINF:6.006,\nchunk_%1.ts?token=ab12cd\n").arg(1000 + i);
    }
    text += QStringLiteral("#EXT-X-ENDLIST\n");
    return text;
}

struct Figures
{
    double best = 0;
    double median = 0;
};

Figures timeRounds(int rounds, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

} // namespace

int main(int argc, char **argv)
{
    const int segments = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const QString text = mediaPlaylist(segments);
    const QByteArray bytes = text.toUtf8();
    const QString playlistUrl = QStringLiteral("http://cdn.example.tv:8080/live/u/p/1234/index.m3u8?token=x");

    qsizetype written = 0;
    const Figures rewrite = timeRounds(rounds, [&] {
        QStringList upstreams;
        written = HlsParser::rewritePlaylist(text, playlistUrl, QStringLiteral("http://192.168.1.20:5000"),
                                             QStringLiteral("tok0123456789abc"), &upstreams)
                      .size()
                  + upstreams.size();
    });
    qsizetype parsed = 0;
    const Figures parse = timeRounds(rounds, [&] { parsed = Hls::readPlaylist(bytes).segments.size(); });
    qsizetype read = 0;
    const Figures reader = timeRounds(rounds, [&] { read = readHlsPlaylist(bytes, QUrl(playlistUrl)).segments.size(); });
    if (read != segments || parsed != segments || written <= text.size()) {
        std::fprintf(stderr, "unexpected result: %lld segments read\n", qint64(read));
        return 1;
    }
    std::printf("segments=%d rounds=%d rewrite_best_ms=%.2f rewrite_median_ms=%.2f parse_best_ms=%.2f parse_median_ms=%.2f "
                "recorder_read_best_ms=%.2f recorder_read_median_ms=%.2f target_ms=20\n",
                segments, rounds, rewrite.best, rewrite.median, parse.best, parse.median, reader.best, reader.median);
    return 0;
}
