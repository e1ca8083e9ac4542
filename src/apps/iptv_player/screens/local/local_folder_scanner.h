#pragma once
// The pictures of one folder for a slideshow: its direct entries (hidden ones too) whose
// name ends, in any case, with .jpg, .jpeg, .png, .webp or .gif and that are files or links
// to files; sub-folders, broken links and other kinds of entry are skipped. Paths keep their
// spelling and are sorted by UTF-16 code units ("B" before "a", "10" before "9"), never by a
// locale's collation, so the order is the same on every machine.
#include <QFuture>
#include <QString>
#include <QStringList>

namespace LocalFolderScanner {

// Whether the name (or path) ends with one of the picture extensions, in any case.
bool hasPictureExtension(const QString &name);
// Blocking; a folder that does not exist gives an empty list.
QStringList scan(const QString &folder);
// The same on a worker thread: a plain folder path in, a plain list out.
QFuture<QStringList> scanInBackground(const QString &folder);

} // namespace LocalFolderScanner
