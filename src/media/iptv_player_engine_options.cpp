/*
 * Builds the list of options, each a name, a value and a reason, with which a stream's player is
 * created. forStream puts the list together and takes two values from helpers: demuxerOptions,
 * which depends on the address, and cacheDir, which depends on the machine and also creates the
 * folder. Nothing is kept between calls. The list is plain data here; MpvHandle::create applies it
 * in order before mpv_initialize.
 */
#include "media/iptv_player_engine_options.h"

#include "core/stream_kind.h"
#include "media/mpv/mpv_names.h"

#include <QDir>
#include <QStandardPaths>

namespace IptvPlayerEngineOptions {

QByteArray demuxerOptions(const QString &url)
{
    const bool local = StreamAddress::isLocal(url);
    QByteArray protocols = local ? "udp,rtp,tcp,tls,data,file,http,https,crypto" : "udp,rtp,tcp,tls,data,http,https,crypto";
    // seg_max_retry: an HLS segment that fails to load is tried five times before the stream fails
    // (IPTV servers drop single requests). strict=experimental: let ffmpeg read streams that need
    // its experimental decoders or demuxer features rather than refuse them.
    QByteArray opts = "seg_max_retry=5,strict=experimental,";
    if (local)
        opts += "allowed_extensions=ALL,";
    // The whitelist contains commas, and commas also separate the entries of this option, so the
    // brackets hold it together as one value. A network address yields
    // "seg_max_retry=5,strict=experimental,protocol_whitelist=[udp,rtp,tcp,tls,data,http,https,crypto]".
    opts += "protocol_whitelist=[" + protocols + "]";
    return opts;
}

static QByteArray cacheDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/player-cache");
    // mkpath also succeeds when the folder already exists, so this can run for every new player.
    QDir().mkpath(dir);
    return QFile::encodeName(dir);
}

MpvOptions forStream(const QString &url, const QByteArray &videoOutput, const QByteArray &audioOutput)
{
    using namespace MpvNames;
    // UserAgent is written with its namespace because both namespaces have one: unqualified, it
    // would mean the header value here, even in the place of the option name.
    MpvOptions o{
        {Vo, videoOutput, "libmpv: the picture goes through the render API into the view's item; null: none"},
        {Hwdec, "auto-safe", "decode on the graphics card only where libmpv knows the driver works, else in software"},
        {NetworkTimeout, "5", "a dead server fails within 5 s, so the view can reconnect or show its error"},
        {KeepOpen, "yes", "at its end a file stays on its last frame; the view decides what comes next"},
        {Cache, "yes", "read ahead on every address, live ones included, to ride out network jitter"},
        {CacheOnDisk, "yes", "the read-ahead lives in files, not memory: several players run at once"},
        {CacheDir, cacheDir(), "where those files go (without it libmpv keeps the cache in memory)"},
        {DemuxerMaxBytes, "33554432", "at most 32 MiB read ahead per player"},
        {DemuxerMaxBackBytes, "33554432", "32 MiB kept behind the playhead: a short step back needs no new request"},
        {DemuxerLavfOptions, demuxerOptions(url), "retries, experimental codecs and the protocols a playlist may use"},
        {HrSeek, "yes", "a seek lands on the second asked for (resume points), not on the keyframe before it"},
        {SubsFallback, "yes", "pick a subtitle track even when none matches the language (unknown to older engines)"},
        {SubsWithMatchingAudio, "yes", "offer subtitles also when they match the audio's language"},
        {SubVisibility, "no", "the view draws subtitles itself from sub-text; the engine draws none"},
        {Idle, "yes", "the player outlives its file, so a reconnect reuses it"},
        {Pause, "yes", "created paused: nothing plays before the view opens a file on a ready surface"},
        {Osc, "no", "the view has its own controls"},
        {OsdLevel, "0", "no engine text over the picture"},
        {Ytdl, "no", "never hand a failed address to an external downloader program"},
        {MpvNames::UserAgent, IptvPlayerEngineOptions::UserAgent, "IPTV servers answer the clients they know"},
        {HttpHeaderFields, QByteArray("Accept: ") + Accept, "the Accept header those servers expect"},
    };
    // Only the sound output has a default: an empty audioOutput becomes DesktopAudioOutputs, while
    // "null" stays "null". videoOutput is passed on unchanged.
    o.append({Ao, audioOutput.isEmpty() ? QByteArray(DesktopAudioOutputs) : audioOutput,
              "a chosen sound output (null in tests); else the desktop's sound servers, never SDL"});
    return o;
}

} // namespace IptvPlayerEngineOptions
