#pragma once
// Media for recording tests: ffmpeg makes a short H.264/AAC clip cut into
// one-second MPEG-TS segments, and a loopback server serves them behind a
// live playlist whose window the test moves (five segments, like a live
// encoder with delete_segments).
#include "loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

inline bool runTool(const QString &program, const QStringList &args, QByteArray *stdOut = nullptr,
                    QByteArray *stdErr = nullptr, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return false;
    if (stdOut)
        *stdOut = p.readAllStandardOutput();
    if (stdErr)
        *stdErr = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Makes `seconds` one-second segments in dir; answers their bytes in order.
inline QList<QByteArray> makeSegments(const QString &dir, int seconds)
{
    QDir().mkpath(dir);
    const bool ok = runTool(QStringLiteral("ffmpeg"),
                            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
                             "-t", QString::number(seconds), "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
                             "-c:a", "aac", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                             "-hls_segment_filename", dir + "/seg%03d.ts", dir + "/full.m3u8"});
    QList<QByteArray> segments;
    if (!ok)
        return segments;
    for (int i = 0;; ++i) {
        QFile f(dir + QStringLiteral("/seg%1.ts").arg(i, 3, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::ReadOnly))
            break;
        segments << f.readAll();
    }
    return segments;
}

// "format_name=mpegts" and no decoder complaint: the file is a valid MPEG-TS recording.
inline bool ffprobeSaysMpegTs(const QString &path, double *duration = nullptr, QString *why = nullptr)
{
    QByteArray out, err;
    if (!runTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=format_name,duration", "-of",
                                             "default=nw=1", path},
                 &out, &err)) {
        if (why)
            *why = QString::fromUtf8(err);
        return false;
    }
    if (why)
        *why = QString::fromUtf8(out + err);
    if (duration) {
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("duration="))
                *duration = line.mid(9).toDouble();
    }
    return out.contains("format_name=mpegts") && err.trimmed().isEmpty();
}

// A live playlist over `segments`: the window ends at `end` (exclusive) and holds at most five.
struct LivePlaylist
{
    int end = 0;
    bool endList = false;
    QByteArray prefix = "seg/";   // where segments are served, relative to the playlist
    QByteArray extraTags;         // lines put before the segments

    QByteArray text() const
    {
        const int first = qMax(0, end - 5);
        QByteArray t = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:"
                       + QByteArray::number(first) + "\n" + extraTags;
        for (int i = first; i < end; ++i)
            t += "#EXTINF:1.000000,\n" + prefix + QByteArray::number(i) + ".ts\n";
        if (endList)
            t += "#EXT-X-ENDLIST\n";
        return t;
    }
};

inline LoopbackResponse playlistReply(const QByteArray &text)
{
    LoopbackResponse r;
    r.headers = {{"Content-Type", "application/vnd.apple.mpegurl"}};
    r.body = text;
    return r;
}

// Serves segment i of `segments` at "<base>/seg/<i>.ts".
inline void serveSegments(LoopbackHttpServer &server, const QByteArray &base, const QList<QByteArray> &segments,
                          int bodyDelayMs = 0)
{
    for (int i = 0; i < segments.size(); ++i) {
        const QByteArray bytes = segments[i];
        server.route(base + "/seg/" + QByteArray::number(i) + ".ts", [bytes, bodyDelayMs](const LoopbackRequest &) {
            LoopbackResponse r;
            r.headers = {{"Content-Type", "video/mp2t"}};
            r.body = bytes;
            r.bodyDelayMs = bodyDelayMs;
            return r;
        });
    }
}
