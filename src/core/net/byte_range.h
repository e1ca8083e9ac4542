#pragma once
// The single byte range of a "Range" request header (RFC 9110, section 14).
// Pure and allocation-free so that the request parsing can be fuzzed directly.
#include <QByteArrayView>
#include <QtGlobal>

struct ByteRange
{
    enum class Kind {
        None,          // no header, another unit, several ranges or bad syntax: send the whole body (200)
        Satisfiable,   // send bytes first..last inclusive (206)
        Unsatisfiable, // the range starts beyond the end: 416 with "Content-Range: bytes */size"
    };
    Kind kind = Kind::None;
    qint64 first = 0;
    qint64 last = -1;

    qint64 length() const { return kind == Kind::Satisfiable ? last - first + 1 : 0; }
};

// Reads "bytes=a-b", "bytes=a-" or "bytes=-n" against a body of `size` bytes.
// Ends beyond the body are clamped; a suffix longer than the body means the whole body.
ByteRange parseRangeHeader(QByteArrayView header, qint64 size);
