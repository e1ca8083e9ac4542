#pragma once
// Texts the recordings and downloads lists show for a file: the display name and start date
// read from a recorder file name ("<name>_<ms since the epoch>.ts") and a size in KB or MB.
#include <QString>
#include <QtGlobal>

class QDateTime;

namespace RecordingFileText {

// "La_1_HD_1700000000000.ts" → "La 1 HD".
QString displayName(const QString &path);
// "d/M/yyyy H:mm" in local time from the last "_" part; empty when it is no whole number or
// lies outside the range of dates.
QString dateText(const QString &path);
// "1024 KB" for 1,048,576 bytes, "1.5 MB" above 1024 KB; halves round up.
QString sizeText(qint64 bytes);
// The size text of a file; "0 KB" when it is missing or cannot be read.
QString fileSizeText(const QString &path);
// A schedule's day: "5/3/2024" (no leading zeros).
QString dayText(const QDateTime &time);

} // namespace RecordingFileText
