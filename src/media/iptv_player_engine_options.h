#pragma once
// The libmpv options every video player is created with.
#include "media/mpv/mpv_handle.h"

#include <QString>

namespace IptvPlayerEngineOptions {

// The value of "demuxer-lavf-o" for the address. Only a local file may let its
// playlist reach other local files ("file" protocol, any segment extension); a
// network playlist must not make the player read this machine's files.
QByteArray demuxerOptions(const QString &url);

// All creation options for a player of this address. videoOutput: "libmpv"
// (picture through the render API), "null" (none); audioOutput empty: the default device.
MpvOptions forStream(const QString &url, const QByteArray &videoOutput, const QByteArray &audioOutput);

// The request headers sent with every request for the stream.
inline constexpr const char *UserAgent = "IPTVSmarters";
inline constexpr const char *Accept = "*/*";

} // namespace IptvPlayerEngineOptions
