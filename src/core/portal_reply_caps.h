#pragma once
// How much of a portal answer is read. The portal answers with small JSON objects: one longer
// than these is not an answer the app can use, and reading on would only fill memory.
#include <QtGlobal>

namespace PortalReplyCaps {

// "/api/config": a success flag, a socket address and the app's latest version.
inline constexpr qint64 kConfigBytes = 64 * 1024;
// A session check, a list change, a saved favourite or watch position: one small object.
inline constexpr qint64 kAnswerBytes = 1024 * 1024;
// The device's playlists: a name and an address per list, for however many lists a user keeps.
inline constexpr qint64 kDevicePlaylistsBytes = 8 * 1024 * 1024;

} // namespace PortalReplyCaps
