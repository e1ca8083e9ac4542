#pragma once
// Lists stored on this device: "local://" followed by a bare file name in the
// folder "iptv_playlists" of the documents directory. A name that could reach
// outside that folder (separators, "..", a link leading out) is refused.
#include <QString>
#include <optional>

namespace LocalPlaylistFolder {

inline const QString kScheme = QStringLiteral("local://");

// The documents directory's "iptv_playlists".
QString defaultPath();

// The path of the file a "local://" URL names inside `folder`, or nothing (with the reason)
// when the name is not a plain file name inside it. The file need not exist.
std::optional<QString> resolve(const QString &folder, const QString &url, QString *reason = nullptr);

} // namespace LocalPlaylistFolder
