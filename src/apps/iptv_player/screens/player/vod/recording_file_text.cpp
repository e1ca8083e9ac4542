/*
 * Turns recorder file paths, byte counts and dates into short display texts. The name and date
 * functions share one split of the base name at "_", whose last part is the time stamp. Input that
 * cannot be read as a date gives an empty text, not an error.
 */
#include "apps/iptv_player/screens/player/vod/recording_file_text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace RecordingFileText {
namespace {

QStringList nameParts(const QString &path)
{
    // Without a "/", lastIndexOf gives -1 and the whole path is kept. The split below yields at
    // least one part even for an empty name, so first() and last() are valid on the result.
    QString base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    return base.split(QLatin1Char('_'));
}

// The farthest instant from the epoch that still is a date, in milliseconds.
constexpr qint64 kMaxDateMs = 8'640'000'000'000'000LL;

// Rounds halves up before formatting: 2.5 with 0 decimals gives "3", 1.25 with 1 gives "1.3". The
// scale covers 0 or 1 decimals only.
QString fixed(double value, int decimals)
{
    const double scale = decimals == 0 ? 1.0 : 10.0;
    return QString::number(std::floor(value * scale + 0.5) / scale, 'f', decimals);
}

} // namespace

QString displayName(const QString &path)
{
    QStringList parts = nameParts(path);
    // A name without "_" has no time stamp to drop and is shown whole.
    if (parts.size() == 1)
        return parts.first();
    parts.removeLast();
    return parts.join(QLatin1Char(' '));
}

QString dateText(const QString &path)
{
    const QStringList parts = nameParts(path);
    if (parts.size() < 2 || parts.last().isEmpty())
        return QString();
    bool ok = false;
    const qint64 ms = parts.last().toLongLong(&ok);
    // The range is checked before the conversion, so an absurd number in a file name never reaches
    // QDateTime.
    if (!ok || ms > kMaxDateMs || ms < -kMaxDateMs)
        return QString();
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    if (!t.isValid())
        return QString();
    const QDate d = t.date();
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year())
        .arg(t.time().hour())
        .arg(t.time().minute(), 2, 10, QLatin1Char('0'));
}

QString sizeText(qint64 bytes)
{
    const double kb = double(bytes) / 1024.0;
    if (kb > 1024.0)
        return fixed(kb / 1024.0, 1) + QStringLiteral(" MB");
    return fixed(kb, 0) + QStringLiteral(" KB");
}

QString fileSizeText(const QString &path)
{
    const QFileInfo info(path);
    return sizeText(info.isFile() ? info.size() : 0);
}

QString dayText(const QDateTime &time)
{
    const QDate d = time.date();
    return QStringLiteral("%1/%2/%3").arg(d.day()).arg(d.month()).arg(d.year());
}

} // namespace RecordingFileText
