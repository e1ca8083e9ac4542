#pragma once
// Every libmpv option, property and command name the app uses, in one place.
// libmpv answers "option not found" for a misspelt name only at run time,
// so the names live here and nowhere else.

namespace MpvNames {

// Options set before mpv_initialize.
inline constexpr const char *Vo = "vo";
inline constexpr const char *Ao = "ao";
// The sound outputs tried, in order, when none is chosen: the desktop's sound servers and
// ALSA. libmpv's own list ends with SDL, whose audio thread crashed the process on a
// machine with no sound device; without any of these the picture plays silently.
inline constexpr const char *DesktopAudioOutputs = "pipewire,pulse,alsa,jack";
inline constexpr const char *Vid = "vid";
inline constexpr const char *Hwdec = "hwdec";
inline constexpr const char *NetworkTimeout = "network-timeout";
inline constexpr const char *KeepOpen = "keep-open";
inline constexpr const char *Cache = "cache";
inline constexpr const char *CacheOnDisk = "cache-on-disk";
inline constexpr const char *CacheDir = "cache-dir";
inline constexpr const char *DemuxerMaxBytes = "demuxer-max-bytes";
inline constexpr const char *DemuxerMaxBackBytes = "demuxer-max-back-bytes";
inline constexpr const char *DemuxerLavfOptions = "demuxer-lavf-o";
inline constexpr const char *HrSeek = "hr-seek";
inline constexpr const char *SubsFallback = "subs-fallback";
inline constexpr const char *SubsWithMatchingAudio = "subs-with-matching-audio";
inline constexpr const char *SubVisibility = "sub-visibility";
inline constexpr const char *Idle = "idle";
inline constexpr const char *Osc = "osc";
inline constexpr const char *OsdLevel = "osd-level";
inline constexpr const char *Ytdl = "ytdl";
inline constexpr const char *UserAgent = "user-agent";
inline constexpr const char *HttpHeaderFields = "http-header-fields";
inline constexpr const char *Terminal = "terminal";
inline constexpr const char *InputDefaultBindings = "input-default-bindings";
inline constexpr const char *InputVoKeyboard = "input-vo-keyboard";
inline constexpr const char *Loop = "loop-file";
inline constexpr const char *AudioClientName = "audio-client-name";
inline constexpr const char *LoadScripts = "load-scripts";

// Properties (read, set or observed).
inline constexpr const char *Pause = "pause";
inline constexpr const char *CoreIdle = "core-idle";
inline constexpr const char *PausedForCache = "paused-for-cache";
inline constexpr const char *IdleActive = "idle-active";
inline constexpr const char *TimePos = "time-pos";
inline constexpr const char *Duration = "duration";
inline constexpr const char *Volume = "volume";
inline constexpr const char *TrackList = "track-list";
inline constexpr const char *Aid = "aid";
inline constexpr const char *Sid = "sid";
inline constexpr const char *SubText = "sub-text";
inline constexpr const char *EofReached = "eof-reached";
inline constexpr const char *Width = "width";
inline constexpr const char *Height = "height";
inline constexpr const char *CacheBufferingState = "cache-buffering-state";
inline constexpr const char *Path = "path";

// Commands.
inline constexpr const char *LoadFile = "loadfile";
inline constexpr const char *Seek = "seek";
inline constexpr const char *Stop = "stop";

// Per-file options given with loadfile.
inline constexpr const char *Start = "start";

} // namespace MpvNames
