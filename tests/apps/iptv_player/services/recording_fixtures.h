#pragma once
// Media for recording tests: ffmpeg makes a short H.264/AAC clip cut into
// one-second MPEG-TS segments, and a loopback server serves them behind a
// live playlist whose window the test moves (five segments, like a live
// encoder with delete_segments); or ffmpeg itself encodes a live HLS stream
// that a loopback server hands out.
#include "loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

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

// A live HLS source: ffmpeg encodes test pattern and tone in real time into a sliding window
// of one-second segments ("seg<N>.ts") and deletes the ones that leave it; the server hands out
// the files as they are at each request and notes what it served. The playlist is at url(); the
// same stream is also served under any folder ("/<folder>/live.m3u8"), so that the requests of
// two recordings can be told apart.
class LiveHlsSource
{
public:
    int segmentBodyDelayMs = 0;   // the body of a segment waits this long after its headers
    int playlistBodyDelayMs = 0;  // the same for the playlist

    QStringList segmentRequests;          // names of the segments asked for, in order
    QStringList requestFolders;           // for each of them: the folder it was asked for under ("" for none)
    QList<QStringList> listedAtRequest;   // for each of them: the segments of the last playlist served before it
    QHash<QString, QByteArray> servedBytes;
    QStringList notFound;                 // targets answered 404
    int playlistRequests = 0;

    LiveHlsSource()
    {
        m_server.fallback([this](const LoopbackRequest &rq) { return serve(rq); });
    }
    ~LiveHlsSource()
    {
        if (m_encoder.state() != QProcess::NotRunning) {
            m_encoder.kill();
            m_encoder.waitForFinished();
        }
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &folder = {}) const
    {
        return m_server.url(folder.isEmpty() ? QStringLiteral("/live.m3u8") : QLatin1Char('/') + folder + QStringLiteral("/live.m3u8"));
    }
    // Indexes into segmentRequests of the requests made under `folder`.
    QList<int> requestsUnder(const QString &folder) const
    {
        QList<int> out;
        for (int i = 0; i < requestFolders.size(); ++i)
            if (requestFolders[i] == folder)
                out << i;
        return out;
    }
    static int number(const QString &segmentName) { return segmentName.mid(3, segmentName.size() - 6).toInt(); }

    // Encodes `seconds` of media into a window of `listSize` segments.
    bool start(int seconds, int listSize)
    {
        m_encoder.start(QStringLiteral("ffmpeg"),
                        {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                         "-f", "lavfi", "-i", "sine=frequency=440", "-t", QString::number(seconds), "-c:v", "libx264",
                         "-preset", "ultrafast", "-g", "25", "-c:a", "aac", "-f", "hls", "-hls_time", "1",
                         "-hls_list_size", QString::number(listSize), "-hls_flags", "delete_segments",
                         "-hls_segment_filename", m_dir.path() + "/seg%d.ts", m_dir.path() + "/live.m3u8"});
        return m_encoder.waitForStarted();
    }
    // ffmpeg ends the playlist with "#EXT-X-ENDLIST" when its input ends.
    bool isEncoding() const { return m_encoder.state() != QProcess::NotRunning; }
    // The segments the playlist on disk lists now.
    QStringList listedNow() const
    {
        QFile f(m_dir.path() + QStringLiteral("/live.m3u8"));
        return f.open(QIODevice::ReadOnly) ? segmentsOf(f.readAll()) : QStringList();
    }

private:
    static QStringList segmentsOf(const QByteArray &playlist)
    {
        QStringList names;
        for (const QByteArray &line : playlist.split('\n'))
            if (line.trimmed().endsWith(".ts"))
                names << QString::fromUtf8(line.trimmed());
        return names;
    }

    LoopbackResponse serve(const LoopbackRequest &rq)
    {
        LoopbackResponse r;
        const QString name = rq.path.section(QLatin1Char('/'), -1);
        QFile f(m_dir.path() + QLatin1Char('/') + name);
        if (name.contains(QLatin1String("..")) || !f.open(QIODevice::ReadOnly)) {
            notFound << QString::fromUtf8(rq.target);
            r.status = 404;
            return r;
        }
        r.body = f.readAll();
        if (name.endsWith(QLatin1String(".ts"))) {
            segmentRequests << name;
            requestFolders << rq.path.section(QLatin1Char('/'), 1, -2);
            listedAtRequest << m_lastListed;
            servedBytes.insert(name, r.body);
            r.headers = {{"Content-Type", "video/mp2t"}};
            r.bodyDelayMs = segmentBodyDelayMs;
        } else {
            ++playlistRequests;
            m_lastListed = segmentsOf(r.body);
            r.headers = {{"Content-Type", "application/vnd.apple.mpegurl"}};
            r.bodyDelayMs = playlistBodyDelayMs;
        }
        return r;
    }

    QTemporaryDir m_dir;
    QProcess m_encoder;
    LoopbackHttpServer m_server;
    QStringList m_lastListed;
};
