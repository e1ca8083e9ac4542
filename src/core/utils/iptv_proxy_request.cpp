/*
 * Small stateless checks that take a request apart and end in a yes, a no or an empty optional.
 * Text from the query is decoded once by queryValue, and a path obtained that way becomes a file
 * to serve only through servableFile, which resolves symlinks before it compares the result with
 * the folders.
 */
#include "core/utils/iptv_proxy_request.h"

#include <QDir>
#include <QFileInfo>

namespace IptvProxyRequest {

Route routeFor(const QString &path)
{
    if (path == QLatin1String("/stream"))
        return Route::Stream;
    if (path == QLatin1String("/file"))
        return Route::File;
    return Route::NotFound;
}

bool isAllowedMethod(QByteArrayView method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

std::optional<QString> queryValue(QByteArrayView rawQuery, const QString &key)
{
    qsizetype start = 0;
    // For "a=1&b=2" (size 7) the pairs are 0 to 3 and 4 to 7; start then becomes 8, which ends the
    // loop.
    while (start <= rawQuery.size()) {
        qsizetype end = rawQuery.indexOf('&', start);
        if (end < 0)
            end = rawQuery.size();
        const QByteArrayView pair = rawQuery.sliced(start, end - start);
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = (eq < 0 ? pair : pair.first(eq)).toByteArray();
        // Plus signs go before percent-decoding; the other way round an encoded "%2B" would end up
        // as a space.
        name.replace('+', ' ');
        if (!pair.isEmpty() && QString::fromUtf8(QByteArray::fromPercentEncoding(name)) == key) {
            QByteArray value = eq < 0 ? QByteArray() : pair.sliced(eq + 1).toByteArray();
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<QString> filePathParameter(QByteArrayView rawQuery)
{
    // queryValue has already decoded it; a second pass would turn a name's own "%41" into "A".
    return queryValue(rawQuery, QStringLiteral("path"));
}

bool tokenMatches(QByteArrayView given, QByteArrayView expected)
{
    // Without this an empty expected token would match an empty given one.
    if (expected.isEmpty())
        return false;
    // A wrong length already spoils the result, yet the loop still walks all of `expected`, with 0
    // for bytes that `given` lacks.
    unsigned char diff = given.size() == expected.size() ? 0 : 1;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : 0;
        diff |= static_cast<unsigned char>(g ^ expected[i]);
    }
    return diff == 0;
}

QByteArray contentTypeFor(const QString &path)
{
    return path.endsWith(QLatin1String(".mp4")) ? QByteArray("video/mp4") : QByteArray("video/MP2T");
}

bool isInsideFolder(const QString &canonicalFile, const QString &canonicalFolder)
{
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty())
        return false;
    QString folder = canonicalFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The size test rules out the folder itself.
    return canonicalFile.size() > folder.size() && canonicalFile.startsWith(folder);
}

std::optional<QString> servableFile(const QString &path, const QStringList &folders)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath(); // empty when missing; symlinks resolved
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return std::nullopt;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        // The folder is resolved too, so a symlinked one still matches; a missing one gives an
        // empty path, which is refused.
        if (isInsideFolder(canonical, QFileInfo(folder).canonicalFilePath()))
            return canonical;
    }
    return std::nullopt;
}

} // namespace IptvProxyRequest
