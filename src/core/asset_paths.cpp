/*
 * Turns a relative asset path into an absolute one by trying the roots in order and stopping at
 * the first that holds a matching file; an empty string means that none did.
 */
#include "core/asset_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AssetPaths {

QStringList searchRoots()
{
    QStringList roots;
    // applicationDirPath() needs an application object; before one exists, only the compiled-in
    // build folder, if defined, is searched.
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        roots << appDir << QDir::cleanPath(appDir + QStringLiteral("/../share/viremo"));
    }
#ifdef VIREMO_BUILD_DATA_DIR
    roots << QStringLiteral(VIREMO_BUILD_DATA_DIR);
#endif
    return roots;
}

QString locateIn(const QString &root, const QString &assetPath)
{
    QString relative = assetPath;
    if (!relative.startsWith(QLatin1String("assets/")))
        relative.prepend(QStringLiteral("assets/"));
    // Only paths inside the assets folder.
    if (relative.contains(QLatin1String("..")))
        return {};
    const QFileInfo info(QDir(root).filePath(relative));
    // A folder with that name counts as not found, so locate goes on to the next root.
    return info.exists() && !info.isDir() ? info.absoluteFilePath() : QString();
}

QString locate(const QString &assetPath)
{
    for (const QString &root : searchRoots()) {
        const QString found = locateIn(root, assetPath);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace AssetPaths
