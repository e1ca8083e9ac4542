#pragma once
// One entry of the local media history and the stored form of the whole history: a JSON
// array of objects with the members "path", "name", "type" and "timestamp", in that order,
// newest first, at most 15 entries and no path twice.
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

struct RecentLocalFile
{
    QString path;      // the file, or the folder of a slideshow
    QString name;      // as shown; "Carpeta: " + folder name for a slideshow
    QString type;      // "video", "audio", "image" or "slideshow"
    QString timestamp; // local time of the last opening, ISO-8601 without a zone

    bool operator==(const RecentLocalFile &) const = default;
};

namespace RecentLocalFiles {

inline constexpr int kMaxEntries = 15;
inline const QString kFolderPrefix = QStringLiteral("Carpeta: ");

struct Decoded
{
    QList<RecentLocalFile> entries;
    // One line per entry that was skipped, or one for a value that could not be read at all.
    QStringList errors;
    bool damaged() const { return !errors.isEmpty(); }
};

// `raw` is the stored value: a JSON text (absent: no history). An entry that is not an object
// is skipped alone; missing members read as "null" (path, name), "video" (type) and "" (timestamp).
Decoded decode(const QJsonValue &raw);
QString encode(const QList<RecentLocalFile> &entries);

// The history after opening `entry`: any entry with its path goes, the new one goes on top,
// and the list keeps its 15 newest entries.
QList<RecentLocalFile> withOpened(QList<RecentLocalFile> entries, const RecentLocalFile &entry);

} // namespace RecentLocalFiles
