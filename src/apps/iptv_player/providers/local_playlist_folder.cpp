#include "apps/iptv_player/providers/local_playlist_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace LocalPlaylistFolder {

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/iptv_playlists");
}

std::optional<QString> resolve(const QString &folder, const QString &url, QString *reason)
{
    auto refuse = [reason](const QString &why) -> std::optional<QString> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const int at = url.indexOf(kScheme);
    if (at < 0)
        return refuse(QStringLiteral("not a local list"));
    const QString name = url.mid(at + kScheme.size());
    if (name.isEmpty())
        return refuse(QStringLiteral("empty file name"));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return refuse(QStringLiteral("the name holds a path separator"));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return refuse(QStringLiteral("the name is not a file name"));

    const QString path = QDir(folder).filePath(name);
    // A link inside the folder must not lead out of it.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so such a name passes without
    // the link check. The slash added to the folder keeps a sibling like "iptv_playlists_old" from
    // counting as inside.
    const QString canonicalFile = QFileInfo(path).canonicalFilePath();
    if (!canonicalFile.isEmpty()
        && (canonicalFolder.isEmpty() || !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'))))
        return refuse(QStringLiteral("the file lies outside the playlists folder"));
    return path;
}

} // namespace LocalPlaylistFolder
