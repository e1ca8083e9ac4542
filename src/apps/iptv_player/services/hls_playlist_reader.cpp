#include "apps/iptv_player/services/hls_playlist_reader.h"

#include <QString>
#include <QStringList>

namespace {

QUrl resolve(const QUrl &base, const QString &uri)
{
    return base.resolved(QUrl(uri));
}

// The value of METHOD in an "#EXT-X-KEY:" attribute list ("" when absent).
QString keyMethod(const QString &line)
{
    const QString attributes = line.mid(line.indexOf(QLatin1Char(':')) + 1);
    for (const QString &part : attributes.split(QLatin1Char(','))) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("METHOD"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed().remove(QLatin1Char('"'));
    }
    return QString();
}

} // namespace

HlsPlaylist readHlsPlaylist(const QByteArray &body, const QUrl &base)
{
    HlsPlaylist playlist;
    const QString text = QString::fromUtf8(body);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();

    if (text.contains(QLatin1String("#EXT-X-STREAM-INF"))) {
        // The first variant tag that is followed, past empty and "#" lines, by a URI.
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].startsWith(QLatin1String("#EXT-X-STREAM-INF")))
                continue;
            int j = i + 1;
            while (j < lines.size() && (lines[j].isEmpty() || lines[j].startsWith(QLatin1Char('#'))))
                ++j;
            if (j < lines.size()) {
                playlist.variantUrl = resolve(base, lines[j]);
                if (!playlist.variantUrl.isEmpty())
                    return playlist;
            }
            break;
        }
    }

    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('#'))) {
            if (line == QLatin1String("#EXT-X-ENDLIST"))
                playlist.endList = true;
            else if (line.startsWith(QLatin1String("#EXT-X-KEY:")) || line == QLatin1String("#EXT-X-KEY"))
                playlist.encrypted = playlist.encrypted
                                     || keyMethod(line).compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0;
            else if (line.startsWith(QLatin1String("#EXT-X-MAP")))
                playlist.hasInitSection = true;
            continue;
        }
        playlist.segments.append(resolve(base, line));
    }
    return playlist;
}
