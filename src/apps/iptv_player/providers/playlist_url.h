#pragma once
// Playlist downloads skip caches by carrying the current time in the query
// parameter "t": an existing "t" is replaced, the other parameters stay as they
// were (a key given more than once keeps its last value).
#include <QUrl>

namespace PlaylistUrl {

QUrl withCacheBuster(const QUrl &url, qint64 nowMs);

} // namespace PlaylistUrl
