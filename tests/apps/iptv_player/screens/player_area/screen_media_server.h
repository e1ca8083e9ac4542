#pragma once
// A loopback server for the player screen tests: serves the files of a folder that
// ffmpeg filled with HLS streams (the query string is ignored, as a token would be),
// plus texts set by the test (playlists, guides), and counts requests per path.
#include "loopback_http_server.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

class ScreenMediaServer
{
public:
    ScreenMediaServer()
    {
        m_server.fallback([this](const LoopbackRequest &r) { return answer(r); });
    }
    bool ok() const { return m_dir.isValid() && m_server.port() != 0; }
    QString base() const { return m_server.baseUrl(); }
    QString dir() const { return m_dir.path(); }
    void setText(const QString &path, const QByteArray &body) { m_texts.insert(path, body); }
    int count(const QString &path) const
    {
        int n = 0;
        for (const LoopbackRequest &r : m_server.requests())
            if (r.url().path() == path)
                ++n;
        return n;
    }

    // A VOD HLS stream of test pattern and tone at /live/<name>.m3u8 with segments beside it.
    bool makeHls(const QString &name, int seconds)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("live"));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString live = m_dir.path() + QStringLiteral("/live/");
        p.start(QStringLiteral("ffmpeg"),
                {"-hide_banner", "-nostdin", "-y", "-v", "error",
                 "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(seconds),
                 "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                 "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "64k",
                 "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
                 "-hls_segment_filename", live + name + QStringLiteral("_%03d.ts"), live + name + QStringLiteral(".m3u8")});
        if (!p.waitForFinished(240000) || p.exitCode() != 0) {
            qWarning("ffmpeg failed: %s", p.readAll().constData());
            return false;
        }
        return true;
    }

private:
    LoopbackResponse answer(const LoopbackRequest &r)
    {
        const QString path = r.url().path();
        if (m_texts.contains(path))
            return {200, {{"Content-Type", "text/plain; charset=utf-8"}}, m_texts.value(path)};
        return LoopbackResponse::file(m_dir.path(), path, r);
    }

    QTemporaryDir m_dir;
    LoopbackHttpServer m_server;
    QHash<QString, QByteArray> m_texts;
};

// The app's outside services at this server (after the application exists): the portal answers
// nothing useful (the built-in lists stand); lists, guide and the extra channel come from here.
inline void pointServicesAt(const ScreenMediaServer &media)
{
    qputenv("VIREMO_PORTAL_URL", media.base().toUtf8() + "/portal");
    qputenv("VIREMO_DTT_BASE_URL", media.base().toUtf8());
    qputenv("VIREMO_XMLTV_URL", media.base().toUtf8() + "/guiatv.xml");
    qputenv("VIREMO_EXTRA_CHANNEL_URL", media.base().toUtf8() + "/extra/live.m3u8");
    qputenv("VIREMO_EXTRA_CHANNEL_LOGO", media.base().toUtf8() + "/extra/logo.png");
}

// The server the tests of a process reach (null while none is made).
inline ScreenMediaServer *g_media = nullptr;

// An end-to-end test's server, made once the application exists, with the app's services
// pointed at it (runScreenTest's `Before`).
struct ServicesAtMediaServer
{
    ScreenMediaServer media;
    ServicesAtMediaServer()
    {
        g_media = &media;
        pointServicesAt(media);
    }
    ~ServicesAtMediaServer() { g_media = nullptr; }
};
