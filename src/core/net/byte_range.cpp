/*
 * Peels the header from the outside in: unit, equals sign, then the text on either side of the
 * first dash, with blanks tolerated between the parts. Syntax is judged before the body size, so a
 * malformed range gives None even when it also lies beyond the end.
 */
#include "core/net/byte_range.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

// Decimal digits only; -1 when empty, not a number or too long to be a file offset.
qint64 parseOffset(QByteArrayView v)
{
    // Eighteen digits stay below the qint64 maximum of about 9.2e18, so the sum cannot overflow.
    // Leading zeros count towards the limit.
    if (v.isEmpty() || v.size() > 18)
        return -1;
    qint64 n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool startsWithBytesUnit(QByteArrayView v)
{
    static constexpr char unit[] = "bytes";
    if (v.size() < 5)
        return false;
    for (int i = 0; i < 5; ++i) {
        char c = v[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != unit[i])
            return false;
    }
    return true;
}

} // namespace

ByteRange parseRangeHeader(QByteArrayView header, qint64 size)
{
    ByteRange none;
    QByteArrayView v = trimmed(header);
    if (!startsWithBytesUnit(v))
        return none;
    v = trimmed(v.sliced(5));
    if (v.isEmpty() || v.front() != '=')
        return none;
    v = trimmed(v.sliced(1));
    if (v.contains(','))
        return none; // several ranges: the whole body is a valid answer
    const qsizetype dash = v.indexOf('-');
    if (dash < 0)
        return none;
    const QByteArrayView firstText = trimmed(v.first(dash));
    const QByteArrayView lastText = trimmed(v.sliced(dash + 1));

    ByteRange r;
    if (firstText.isEmpty()) {
        // Suffix form: the last n bytes.
        const qint64 n = parseOffset(lastText);
        if (n < 0)
            return none;
        // The last zero bytes, or any suffix of an empty body, select nothing that could be sent.
        if (n == 0 || size <= 0) {
            r.kind = ByteRange::Kind::Unsatisfiable;
            return r;
        }
        r.kind = ByteRange::Kind::Satisfiable;
        // For size 1000, "-200" gives 800 to 999 and "-2000" gives 0 to 999.
        r.first = n >= size ? 0 : size - n;
        r.last = size - 1;
        return r;
    }
    const qint64 first = parseOffset(firstText);
    if (first < 0)
        return none;
    qint64 last = size - 1;
    if (!lastText.isEmpty()) {
        last = parseOffset(lastText);
        // Compares the end as written, before clamping, so "500-400" is ignored whatever the size.
        if (last < 0 || last < first)
            return none; // syntactically invalid: ignored
    }
    // With an empty body every start offset lands here, even 0.
    if (first >= size) {
        r.kind = ByteRange::Kind::Unsatisfiable;
        return r;
    }
    r.kind = ByteRange::Kind::Satisfiable;
    r.first = first;
    // For size 1000, "900-5000" becomes 900 to 999, a length of 100.
    r.last = qMin(last, size - 1);
    return r;
}
