#pragma once
// Media and a loopback HTTP server for the player tests: ffmpeg makes the media
// in a temporary folder, the loopback server serves it on 127.0.0.1 with Range support.
#include "loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace PlayerTest {

// Runs ffmpeg quietly; false (with its error text printed) when it fails.
inline bool ffmpeg(const QStringList &args, const QString &workDir = QString())
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-nostdin", "-y", "-v", "error"} + args);
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        qWarning("ffmpeg failed: %s", p.readAll().constData());
        return false;
    }
    return true;
}

inline QStringList patternAndTone(double seconds, const QString &size = QStringLiteral("320x240"), int fps = 25)
{
    const QString t = QString::number(seconds);
    return {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(fps).arg(t),
            "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(t)};
}

inline QStringList h264Aac(int fps = 25)
{
    return {"-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-g", QString::number(fps),
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "64k"};
}

// A short clip of test pattern and tone (container from the file extension).
inline bool makeClip(const QString &path, double seconds, const QString &size = QStringLiteral("320x240"), int fps = 25)
{
    return ffmpeg(patternAndTone(seconds, size, fps) + h264Aac(fps) + QStringList{path});
}

// An MKV with two audio tracks ("English"/eng titled, the second Spanish with a
// language only) and one French subtitle track.
inline bool makeMultiTrackMkv(const QString &dir, const QString &name)
{
    QFile srt(dir + "/subs.srt");
    if (!srt.open(QIODevice::WriteOnly))
        return false;
    srt.write("1\n00:00:00,000 --> 00:00:09,000\nHola subtitulo\n\n");
    srt.close();
    const QStringList args{
        "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=8",
        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=8",
        "-f", "lavfi", "-i", "sine=frequency=660:sample_rate=48000:duration=8",
        "-i", dir + "/subs.srt",
        "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s",
        "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "64k", "-c:s", "srt",
        "-metadata:s:a:0", "title=English", "-metadata:s:a:0", "language=eng",
        "-metadata:s:a:1", "language=spa",
        "-metadata:s:s:0", "language=fre",
        dir + "/" + name};
    return ffmpeg(args);
}

// A VOD HLS stream with one video and two audio streams (English, then Spanish) under
// dir/<folder>/, in the two forms servers use: "muxed.m3u8", whose segments carry both audio
// streams with their languages in the program table, and "master.m3u8", whose audio streams
// are renditions (NAME "English"/"Español", LANGUAGE "eng"/"spa") beside a video-only variant.
inline bool makeTwoLanguageHls(const QString &dir, const QString &folder, double seconds)
{
    QDir(dir).mkpath(folder);
    const QString out = dir + "/" + folder + "/";
    const QString t = QString::number(seconds);
    const QStringList sources{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=160x120:rate=25:duration=%1").arg(t),
                              "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(t),
                              "-f", "lavfi", "-i", QStringLiteral("sine=frequency=660:sample_rate=48000:duration=%1").arg(t),
                              "-map", "0:v", "-map", "1:a", "-map", "2:a",
                              "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p",
                              "-c:a", "aac", "-b:a", "32k", "-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod"};
    if (!ffmpeg(sources + QStringList{"-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=spa",
                                      "-hls_segment_filename", out + "muxed_%03d.ts", out + "muxed.m3u8"})
        || !ffmpeg(sources + QStringList{"-var_stream_map", "v:0,agroup:aud a:0,agroup:aud a:1,agroup:aud",
                                         "-hls_segment_filename", out + "rendition_%v_%03d.ts", out + "rendition_%v.m3u8"}))
        return false;
    QSaveFile master(out + "master.m3u8");
    if (!master.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n"
                            "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"English\",LANGUAGE=\"eng\",DEFAULT=YES,"
                            "AUTOSELECT=YES,URI=\"rendition_1.m3u8\"\n"
                            "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Espa\xc3\xb1ol\",LANGUAGE=\"spa\",URI=\"rendition_2.m3u8\"\n"
                            "#EXT-X-STREAM-INF:BANDWIDTH=200000,CODECS=\"avc1.42c00d,mp4a.40.2\",AUDIO=\"aud\"\n"
                            "rendition_0.m3u8\n";
    return master.write(text) == text.size() && master.commit();
}

// A VOD HLS stream (playlist and segments) under dir/<folder>/index.m3u8.
inline bool makeHls(const QString &dir, const QString &folder, double seconds,
                    const QString &size = QStringLiteral("320x240"), int fps = 25)
{
    QDir(dir).mkpath(folder);
    return ffmpeg(patternAndTone(seconds, size, fps) + h264Aac(fps)
                  + QStringList{"-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod",
                                "-hls_segment_filename", dir + "/" + folder + "/seg%03d.ts",
                                dir + "/" + folder + "/index.m3u8"});
}

// The loopback media server: the files of one folder with byte ranges, and
// /stall/<name>, which sends the first 64 KiB of <name> and then stays open, silent.
class MediaServer
{
public:
    explicit MediaServer(const QString &root) : m_root(root)
    {
        m_server.fallback([this](const LoopbackRequest &r) { return answer(r); });
    }
    bool ok() const { return m_server.isListening(); }
    QString url(const QString &path) const { return m_server.baseUrl() + QLatin1Char('/') + path; }
    QList<LoopbackRequest> requests() const { return m_server.requests(); }
    // Headers of the latest request (names lower-cased).
    QHash<QByteArray, QByteArray> lastRequestHeaders() const
    {
        const QList<LoopbackRequest> all = m_server.requests();
        return all.isEmpty() ? QHash<QByteArray, QByteArray>() : all.last().headers;
    }

private:
    LoopbackResponse answer(const LoopbackRequest &r) const
    {
        const QString stall = QStringLiteral("/stall/");
        if (!r.path.startsWith(stall))
            return LoopbackResponse::file(m_root, r.path, r);
        LoopbackRequest whole = r;
        whole.headers.remove("range");
        LoopbackResponse a = LoopbackResponse::file(m_root, r.path.mid(stall.size()), whole);
        if (a.status != 200)
            return a;
        a.headers = {{"Content-Type", LoopbackResponse::mediaType(r.path)}};
        a.body.truncate(64 * 1024);
        a.closeDelimited = true;
        a.keepOpen = true;
        return a;
    }

    QString m_root;
    LoopbackHttpServer m_server;
};

} // namespace PlayerTest
