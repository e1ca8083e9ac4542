#pragma once
// Undoes a body's Content-Encoding (gzip, deflate or none), for bodies read whole.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace ContentDecoding {

// The body as sent before `contentEncoding` was applied ("", "identity", "gzip", "x-gzip",
// "deflate"; a list is undone from last to first). None for an unknown coding, broken data,
// or a result larger than maxBytes.
std::optional<QByteArray> decode(const QByteArray &body, QByteArrayView contentEncoding, qint64 maxBytes);

} // namespace ContentDecoding
