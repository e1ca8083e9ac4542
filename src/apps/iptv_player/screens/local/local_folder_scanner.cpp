#include "apps/iptv_player/screens/local/local_folder_scanner.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QtConcurrent>
#include <algorithm>

namespace LocalFolderScanner {

bool hasPictureExtension(const QString &name)
{
    static const QLatin1String extensions[] = {QLatin1String(".jpg"), QLatin1String(".jpeg"), QLatin1String(".png"),
                                               QLatin1String(".webp"), QLatin1String(".gif")};
    for (const QLatin1String &ext : extensions)
        if (name.endsWith(ext, Qt::CaseInsensitive))
            return true;
    return false;
}

QStringList scan(const QString &folder)
{
    QStringList paths;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return paths;
    // Names first, then the kind of the candidates only: isFile() follows a link, so a link
    // counts as what it points to and a broken one is no file.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (hasPictureExtension(entry.fileName()) && entry.isFile())
            paths.append(entry.filePath());
    }
    // QString's operator< compares UTF-16 code units.
    std::sort(paths.begin(), paths.end());
    return paths;
}

QFuture<QStringList> scanInBackground(const QString &folder)
{
    return QtConcurrent::run([folder] { return scan(folder); });
}

} // namespace LocalFolderScanner
