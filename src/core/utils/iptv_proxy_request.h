#pragma once
// The LAN proxy's reading of a request, as pure functions (fuzzed directly):
// which route a path takes, the query values it needs, the token check and the
// check that a file lies inside one of the served folders.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace IptvProxyRequest {

enum class Route { Stream, File, NotFound };

// Exact path comparison; the query is not part of it.
Route routeFor(const QString &path);

// GET, HEAD and OPTIONS only.
bool isAllowedMethod(QByteArrayView method);
inline constexpr const char *kAllowedMethods = "GET, HEAD, OPTIONS";

// The first value of `key` in a raw (percent-encoded) query, decoded as a form value
// ("%XX" and "+" for a space). nullopt when the key is absent.
std::optional<QString> queryValue(QByteArrayView rawQuery, const QString &key);

// The "/file" route's "path", decoded once (the player's address encodes it once, see
// IptvLocalProxy::fileUrl). nullopt when "path" is absent.
std::optional<QString> filePathParameter(QByteArrayView rawQuery);

// Compares in time that depends only on the lengths, never on where they differ.
bool tokenMatches(QByteArrayView given, QByteArrayView expected);

// "video/mp4" for a path ending in ".mp4", "video/MP2T" for everything else (".ts", ".mkv").
QByteArray contentTypeFor(const QString &path);

// True when `canonicalFile` lies below `canonicalFolder` (both already canonical, absolute).
// A sibling folder sharing the prefix ("/a/downloads-old" vs "/a/downloads") is not inside.
bool isInsideFolder(const QString &canonicalFile, const QString &canonicalFolder);

// The canonical path of `path` when it names an existing regular file inside one of
// `folders` after symlinks are resolved; nullopt otherwise (missing, outside, a folder).
std::optional<QString> servableFile(const QString &path, const QStringList &folders);

} // namespace IptvProxyRequest
