#pragma once
// Files the app ships beside its binaries (sounds that libmpv must open from
// disk). A relative asset path such as "assets/audio/common/ui/click1.mp3" is
// looked up, in this order, next to the program, in the installed data folder
// (<prefix>/share/viremo) and in the build tree.
#include <QString>
#include <QStringList>

namespace AssetPaths {

// The folders searched, each holding an "assets" folder.
QStringList searchRoots();

// Absolute path of the asset, or empty when no root holds it. A leading
// "assets/" is optional.
QString locate(const QString &assetPath);

// The asset under one given root (tests point it at their own folder).
QString locateIn(const QString &root, const QString &assetPath);

} // namespace AssetPaths
