/*
 * Builds the mpv option list for one stream from its address and the chosen outputs. forStream()
 * puts the list together and takes the demuxer entry from demuxerOptions(), which allows more for
 * local files than for network addresses.
 */
#include "apps/iptv_player/views/iptv_player_engine_options.h"

#include "apps/iptv_player/views/mpv/mpv_names.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

namespace IptvPlayerEngineOptions {

bool isLocalFile(const QString &url)
{
    // Plain absolute paths carry no scheme, so they are recognised by the leading slash.
    if (url.startsWith(QLatin1Char('/')))
        return true;
    const QUrl u(url);
    return u.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

QByteArray demuxerOptions(const QString &url)
{
    const bool local = isLocalFile(url);
    // "file" is listed for local addresses only, so a playlist from the network cannot make the
    // demuxer open files on this machine.
    QByteArray protocols = local ? "udp,rtp,tcp,tls,data,file,http,https,crypto" : "udp,rtp,tcp,tls,data,http,https,crypto";
    QByteArray opts = "seg_max_retry=5,strict=experimental,";
    if (local)
        opts += "allowed_extensions=ALL,";
    // The brackets keep the commas inside the protocol list from being read as separators between
    // options.
    opts += "protocol_whitelist=[" + protocols + "]";
    return opts;
}

static QByteArray cacheDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/player-cache");
    // Creates missing parent folders too and does nothing when the folder exists.
    QDir().mkpath(dir);
    return QFile::encodeName(dir);
}

MpvOptions forStream(const QString &url, const QByteArray &videoOutput, const QByteArray &audioOutput)
{
    using namespace MpvNames;
    MpvOptions o{
        {Vo, videoOutput},
        {Hwdec, "auto-safe"},
        {NetworkTimeout, "5"},
        {KeepOpen, "yes"},
        {Cache, "yes"},
        {CacheOnDisk, "yes"},
        {CacheDir, cacheDir()},
        {DemuxerMaxBytes, "33554432"},
        {DemuxerMaxBackBytes, "33554432"},
        {DemuxerLavfOptions, demuxerOptions(url)},
        {HrSeek, "yes"},
        {SubsFallback, "yes"},
        {SubsWithMatchingAudio, "yes"},
        {SubVisibility, "no"},
        {Idle, "yes"},
        {Pause, "yes"},
        {Osc, "no"},
        {OsdLevel, "0"},
        // Never hand a failed address to an external downloader program.
        {Ytdl, "no"},
        {MpvNames::UserAgent, UserAgent},
        {HttpHeaderFields, QByteArray("Accept: ") + Accept},
    };
    // Without a given audio output the option is left out and mpv chooses one itself.
    if (!audioOutput.isEmpty())
        o.append({Ao, audioOutput});
    return o;
}

} // namespace IptvPlayerEngineOptions
