#pragma once
// Reads a binary property list ("bplist00") straight into the values the XML reader gives:
// dictionaries as QVariantMap, arrays (and sets) as QVariantList, strings as QString, integers
// as qint64, reals as double, booleans as bool. Data, dates, UIDs and null have no value (an
// invalid QVariant under a key; left out of an array).
//
// A receiver's reply is outside data, so the reader is bounded whatever it is given: at most
// kMaxObjects objects; every offset, length and reference checked against the file; each object
// converted once, so a value that several containers share is not expanded again (the copies
// share one QVariant); containers nested at most `maxNesting` levels below the root; and the
// value, counted as if every shared part were written out, at most kMaxValues values (so
// whoever walks it later cannot be made to walk 2^30). A cycle or anything beyond these bounds
// fails. Work and memory stay linear in the input's size.
#include <QByteArray>
#include <QVariant>
#include <stdexcept>

// A binary property list that cannot be read (truncated, out of range, cyclic, too deep, …).
class PlistUnreadable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace BinaryPlist {
constexpr quint64 kMaxObjects = 65536;
constexpr quint64 kMaxValues = 1 << 20;

// The root value. Throws PlistUnreadable.
QVariant read(const QByteArray &bytes, int maxNesting);
} // namespace BinaryPlist
