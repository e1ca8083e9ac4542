#include "apps/iptv_player/providers/playlist_url.h"

#include <QStringList>
#include <vector>

namespace PlaylistUrl {

QUrl withCacheBuster(const QUrl &url, qint64 nowMs)
{
    // Work on the encoded pieces so that the other parameters keep their exact spelling.
    struct Param
    {
        QString key;   // decoded, for comparison
        QString piece; // as it stood, "key=value"
    };
    std::vector<Param> params;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &piece : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString rawKey = piece.section(QLatin1Char('='), 0, 0);
        QString key = QUrl::fromPercentEncoding(QString(rawKey).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        auto it = std::find_if(params.begin(), params.end(), [&](const Param &p) { return p.key == key; });
        if (it != params.end())
            it->piece = piece; // the last value wins, in the first one's place
        else
            params.push_back({key, piece});
    }
    const QString stamp = QStringLiteral("t=") + QString::number(nowMs);
    auto t = std::find_if(params.begin(), params.end(), [](const Param &p) { return p.key == QLatin1String("t"); });
    if (t != params.end())
        t->piece = stamp;
    else
        params.push_back({QStringLiteral("t"), stamp});

    QStringList pieces;
    for (const Param &p : params)
        pieces << p.piece;
    QUrl result = url;
    result.setQuery(pieces.join(QLatin1Char('&')), QUrl::TolerantMode);
    return result;
}

} // namespace PlaylistUrl
