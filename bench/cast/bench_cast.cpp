// Figures for the cast media path, printed as key=value lines beside their targets:
//   strip      — TsDvbStripper over 64 KiB and 1 MiB chunks of a 64 MiB transport stream, beside
//                memcpy of the same chunks in the same run (GB/s, median of the rounds);
//   remux      — TsAltAudioRemuxer on a video and an audio segment made by ffmpeg (~7.4 + 0.8 MB);
//   plist      — reading a hostile 1 MiB property list;
//   rewrite    — HlsParser::rewritePlaylist on a 10,000-segment playlist.
// "--smoke" shrinks every input so the whole run takes a few seconds. A step that made nothing
// (no output, no input from ffmpeg) or a figure that is no number fails the run.
#include "../common/bench_checks.h"
#include "cast/core/ts_alt_audio_remuxer.h"
#include "cast/core/ts_dvb_stripper.h"
#include "cast/protocols/airplay/plist_codec.h"
#include "cast/utils/hls_parser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Seconds of one call, median of `rounds`.
double timed(int rounds, const std::function<void()> &f)
{
    QList<double> s;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        s << t.nsecsElapsed() / 1e9;
    }
    return medianOf(s);
}

// A transport stream shaped like a broadcast: video, audio, PAT/PMT, null packets and about
// one DVB table packet in a hundred.
QByteArray broadcastStream(qsizetype bytes)
{
    QRandomGenerator rng(7);
    QByteArray ts;
    ts.reserve(bytes);
    QByteArray p(188, '\0');
    while (ts.size() + 188 <= bytes) {
        const int r = rng.bounded(1000);
        const int pid = r < 10 ? 0x11 + r % 4 : r < 20 ? (r % 2 ? 0 : 0x1000) : r < 30 ? 0x1FFF : r < 150 ? 0x101 : 0x100;
        for (int i = 4; i < 188; i += 4) {
            const quint32 x = rng.generate();
            std::memcpy(p.data() + i, &x, 4);
        }
        p[0] = 0x47;
        p[1] = char(pid >> 8);
        p[2] = char(pid & 0xFF);
        p[3] = 0x10;
        ts += p;
    }
    return ts;
}

void stripFigures(bool smoke)
{
    const qsizetype size = smoke ? 4 * 1024 * 1024 : 64 * 1024 * 1024;
    const QByteArray ts = broadcastStream(size);
    for (qsizetype chunk : {qsizetype(64 * 1024), qsizetype(1024 * 1024)}) {
        // Chunks cut at odd places, as a socket delivers them.
        QList<QByteArray> chunks;
        for (qsizetype at = 0; at < ts.size(); at += chunk - 13)
            chunks << ts.mid(at, chunk - 13);
        qint64 sink = 0;
        const int rounds = smoke ? 3 : 7;
        const double strip = timed(rounds, [&] {
            TsDvbStripper s;
            for (const QByteArray &c : chunks)
                sink += s.process(c).size();
            sink += s.flush().size();
        });
        QByteArray out(chunk, Qt::Uninitialized);
        const double copy = timed(rounds, [&] {
            for (const QByteArray &c : chunks) {
                QByteArray copied(c.size(), Qt::Uninitialized); // a fresh buffer each chunk, as the stripper has
                std::memcpy(copied.data(), c.constData(), size_t(c.size()));
                sink += copied.size();
            }
        });
        const double gbStrip = BenchChecks::figure("strip_gbps", ts.size() / strip / 1e9);
        const double gbCopy = BenchChecks::figure("memcpy_gbps", ts.size() / copy / 1e9);
        BenchChecks::count("stripped_bytes", sink);
        std::printf("strip_%lldk_gbps=%.2f memcpy_%lldk_gbps=%.2f ratio=%.2f target_ratio>=0.40 target_gbps>=1.0 (stream %lld MiB)\n",
                    static_cast<long long>(chunk / 1024), gbStrip, static_cast<long long>(chunk / 1024), gbCopy,
                    gbStrip / gbCopy, static_cast<long long>(size >> 20));
        if (sink == 42)
            std::printf("\n");
    }
}

QByteArray ffmpegSegment(const QString &dir, const QString &name, const QStringList &args)
{
    QProcess p;
    p.start("ffmpeg", QStringList{"-y", "-hide_banner", "-loglevel", "error"} + args + QStringList{"-f", "mpegts", dir + "/" + name});
    p.waitForFinished(300000);
    QFile f(dir + "/" + name);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void remuxFigures(bool smoke)
{
    QTemporaryDir dir;
    const QString seconds = smoke ? "2" : "20";
    const QByteArray video = ffmpegSegment(dir.path(), "v.ts", {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-t", seconds,
                                                                "-c:v", "libx264", "-preset", "ultrafast", "-b:v", "3000k", "-an"});
    const QByteArray audio = ffmpegSegment(dir.path(), "a.ts", {"-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", seconds,
                                                                "-c:a", "aac", "-b:a", "320k"});
    if (!BenchChecks::expect(!video.isEmpty() && !audio.isEmpty(), "ffmpeg made the remux input"))
        return;
    qint64 sink = 0;
    const double s = BenchChecks::figure("remux_s", timed(smoke ? 5 : 31, [&] { sink += TsAltAudioRemuxer::mux(video, audio).bytes.size(); }));
    BenchChecks::count("remuxed_bytes", sink);
    std::printf("remux_ms=%.3f target_ms<=5 (video %.1f MB, audio %.1f MB)\n", s * 1e3, video.size() / 1e6,
                audio.size() / 1e6);
}

void plistFigures()
{
    // Openers without closes, unclosed value tags and deep nesting: the shapes that cost most.
    QString hostile = "<plist><dict>";
    while (hostile.size() < 1024 * 1024 / 2)
        hostile += "<dict><key>k</key><array><string>";
    hostile += "</dict></plist>";
    QString deep = "<plist><dict><key>d</key>";
    while (deep.size() < 1024 * 1024 / 2 - 20)
        deep += "<dict><key>k</key>";
    deep += "</dict></plist>";
    const double a = BenchChecks::figure("plist_hostile_s", timed(3, [&] { PlistCodec::parseXmlPlist(hostile); }));
    const double b = BenchChecks::figure("plist_deep_s", timed(3, [&] { PlistCodec::parseXmlPlist(deep); }));
    std::printf("plist_hostile_ms=%.1f plist_deep_ms=%.1f target_ms<=50 (1 MiB of UTF-16 text each)\n", a * 1e3, b * 1e3);
}

void rewriteFigures(bool smoke)
{
    const int segments = smoke ? 1000 : 10000;
    QString playlist = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:6\n#EXT-X-MEDIA-SEQUENCE:0\n";
    for (int i = 0; i < segments; ++i)
        playlist += QStringLiteral("#EXTINF:6.000,\nsegment_%1.ts?token=abc\n").arg(i);
    playlist += "#EXT-X-ENDLIST\n";
    qsizetype written = 0;
    const double s = BenchChecks::figure("rewrite_s", timed(5, [&] {
        written = HlsParser::rewritePlaylist(playlist, "http://cdn.example:8080/live/chan/index.m3u8", "http://192.168.1.2:40000",
                                             "abcdefghijklmnop")
                      .size();
    }));
    BenchChecks::count("rewritten_chars", written, playlist.size());
    std::printf("rewrite_%d_segments_ms=%.1f target_ms<=20\n", segments, s * 1e3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains("--smoke");
    stripFigures(smoke);
    remuxFigures(smoke);
    plistFigures();
    rewriteFigures(smoke);
    return BenchChecks::exitCode();
}
