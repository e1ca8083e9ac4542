/*
 * Decodes a binary property list by following object references from the root. The Reader's
 * constructor checks the trailer and the offset table, and later reads rely on those checks.
 * value() then converts an object by its index, convert() handles its marker and calls value()
 * again for what a container holds. Finished objects are kept with their depth and size, so a
 * shared one is converted once but still counts against the limits wherever it appears.
 */
#include "cast/protocols/airplay/binary_plist_reader.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

[[noreturn]] void fail(const std::string &why) { throw PlistUnreadable("binary property list " + why); }

// The caller has checked the range. At most 8 bytes fit: 01 02 gives 258.
quint64 bigEndian(const uchar *p, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Borrows the bytes without copying them, so the array must outlive the reader. A failure throws
// and leaves objects half read; the reader is then of no further use.
class Reader
{
public:
    Reader(const QByteArray &bytes, int maxNesting)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(quint64(bytes.size())), m_maxNesting(maxNesting)
    {
        // The smallest file is 41 bytes: the header, one object byte or more, and the trailer.
        if (bytes.size() < kHeaderSize + 1 + kTrailerSize || !bytes.startsWith("bplist00"))
            fail("is cut short");
        const uchar *trailer = m_data + m_size - kTrailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objects = bigEndian(trailer + 8, 8);
        m_top = bigEndian(trailer + 16, 8);
        m_table = bigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            fail("has a bad trailer");
        if (m_objects == 0 || m_top >= m_objects)
            fail("has no root object");
        if (m_objects > BinaryPlist::kMaxObjects)
            fail("has more than " + std::to_string(BinaryPlist::kMaxObjects) + " objects");
        // Objects lie between the header and the offset table, the table before the trailer.
        const quint64 tableEnd = m_size - kTrailerSize;
        // The division avoids a product that could overflow: with 20 bytes between table and
        // trailer and 2-byte offsets, up to 10 objects pass.
        if (m_table <= quint64(kHeaderSize) || m_table > tableEnd || (tableEnd - m_table) / m_offsetSize < m_objects)
            fail("has its offset table out of range");
        // Sized only after the object count has been checked against its limit and the file, so a
        // false count cannot ask for huge memory.
        m_values.resize(size_t(m_objects));
        m_state.resize(size_t(m_objects), State::unread);
        m_height.resize(size_t(m_objects), 0);
        m_count.resize(size_t(m_objects), 0);
    }

    QVariant root()
    {
        Shape shape;
        return value(m_top, 0, shape);
    }

private:
    // `reading` marks the objects on the path from the root to the current one; meeting such an
    // object again means a cycle.
    enum class State : uchar { unread, reading, done };

    // Of a value: how many containers deep it goes (0 for a scalar) and how many values it
    // holds, itself included, counted as if every shared part were written out.
    struct Shape
    {
        int height = 0;
        quint64 values = 1;
        void include(const Shape &child)
        {
            height = std::max(height, child.height);
            values += child.values; // both stay below kMaxValues: no overflow
            if (values > BinaryPlist::kMaxValues)
                fail("expands to more than " + std::to_string(BinaryPlist::kMaxValues) + " values");
        }
    };

    // `index` must be below m_objects; the constructor has shown that the table holds that many
    // entries. The result lies before the table, so at least the marker byte can be read.
    quint64 offsetOf(quint64 index) const
    {
        const quint64 at = bigEndian(m_data + m_table + index * m_offsetSize, m_offsetSize);
        if (at < quint64(kHeaderSize) || at >= m_table)
            fail("names an object outside the file");
        return at;
    }

    // The `length` bytes from `at` lie before the offset table.
    void require(quint64 at, quint64 length) const
    {
        // Subtracting after the first test avoids `at + length`, which could wrap around for a
        // huge length.
        if (at > m_table || length > m_table - at)
            fail("has an object running past its end");
    }

    // Callers check with require() that the reference bytes themselves are in range; only the
    // index they name is checked here.
    quint64 ref(quint64 at) const
    {
        const quint64 r = bigEndian(m_data + at, m_refSize);
        if (r >= m_objects)
            fail("refers to a missing object");
        return r;
    }

    // The count of a sized object (low nibble, or an integer object after the marker when it
    // is 15); `at` moves to the object's contents.
    quint64 count(quint64 &at) const
    {
        const uchar marker = m_data[at];
        ++at;
        if ((marker & 0x0F) != 0x0F)
            return marker & 0x0F;
        require(at, 1);
        const uchar intMarker = m_data[at];
        // Sizes of 1, 2, 4 and 8 bytes are accepted. The bytes 5F 10 14 mean a string of length 20
        // whose text starts three bytes after its marker.
        if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
            fail("has a bad length");
        const int bytes = 1 << (intMarker & 0x0F);
        require(at + 1, quint64(bytes));
        const quint64 n = bigEndian(m_data + at + 1, bytes);
        at += 1 + quint64(bytes);
        return n;
    }

    QString string(quint64 at) const
    {
        // Read before count() moves `at` off the marker.
        const uchar type = m_data[at] >> 4;
        const quint64 n = count(at);
        if (type == 0x5) {
            require(at, n);
            // Bytes as they stand, read as UTF-8 like the rest of a reply.
            return QString::fromUtf8(reinterpret_cast<const char *>(m_data + at), qsizetype(n));
        }
        if (n > m_table) // before doubling it
            fail("has an object running past its end");
        // For this kind the count is in UTF-16 units, two bytes each with the high byte first.
        require(at, 2 * n);
        QString s(qsizetype(n), Qt::Uninitialized);
        for (quint64 i = 0; i < n; ++i)
            s[qsizetype(i)] = QChar(char16_t(m_data[at + 2 * i] << 8 | m_data[at + 2 * i + 1]));
        return s;
    }

    static bool isString(uchar marker) { return (marker >> 4) == 0x5 || (marker >> 4) == 0x6; }

    // The value of object `index` read `depth` containers below the root, and its shape.
    QVariant value(quint64 index, int depth, Shape &shape)
    {
        const size_t i = size_t(index);
        if (m_state[i] == State::reading)
            fail("refers to itself");
        if (m_state[i] == State::done) {
            // The object may now sit deeper than where it was first converted, so its stored
            // height is checked against the new depth.
            shape = {m_height[i], m_count[i]};
            checkNesting(depth, shape.height);
            return m_values[i];
        }
        m_state[i] = State::reading;
        shape = Shape();
        QVariant v = convert(offsetOf(index), depth, shape);
        m_values[i] = v;
        m_height[i] = shape.height;
        m_count[i] = shape.values;
        m_state[i] = State::done;
        return v;
    }

    void checkNesting(int depth, int height) const
    {
        // The innermost container lies at depth + height - 1: a value of height 2 at depth 3
        // reaches depth 4. Scalars have height 0 and always pass.
        if (height > 0 && depth + height - 1 > m_maxNesting)
            fail("is nested deeper than " + std::to_string(m_maxNesting) + " levels");
    }

    // `shape` arrives as that of a scalar (height 0, one value); only the container cases change
    // it.
    QVariant convert(quint64 at, int depth, Shape &shape)
    {
        const uchar marker = m_data[at];
        switch (marker >> 4) {
        case 0x0:
            // 0x08 is false and 0x09 true; the other markers of this group, null among them, have
            // no value.
            if (marker == 0x08 || marker == 0x09)
                return marker == 0x09;
            return {};
        case 0x1: {
            const int n = marker & 0x0F;
            if (n > 4)
                fail("has a bad integer");
            // The low nibble is a power of two: marker 0x12 is followed by 4 bytes.
            const int bytes = 1 << n;
            require(at + 1, quint64(bytes));
            // 1, 2 and 4 bytes are unsigned, 8 signed; 16 hold an unsigned 64-bit value in their
            // low half, which reads as 0 when it does not fit (as an unreadable integer does).
            const quint64 raw = bigEndian(m_data + at + 1 + (bytes == 16 ? 8 : 0), bytes == 16 ? 8 : bytes);
            if (bytes == 16 && raw > quint64(std::numeric_limits<qint64>::max()))
                return qint64(0);
            return qint64(raw);
        }
        case 0x2: {
            const int n = marker & 0x0F;
            if (n != 2 && n != 3)
                fail("has a bad real");
            require(at + 1, quint64(1) << n);
            const quint64 raw = bigEndian(m_data + at + 1, 1 << n);
            if (n == 2) {
                // The bits are copied, not converted: they already are an IEEE number, and memcpy
                // reinterprets them without breaking the aliasing rules.
                const quint32 bits = quint32(raw);
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return double(f);
            }
            double d;
            std::memcpy(&d, &raw, sizeof d);
            return d;
        }
        case 0x5:
        case 0x6:
            return string(at);
        case 0xA:
        case 0xC: {
            // Checked before any child is read, which is what bounds the recursion.
            enter(depth);
            quint64 from = at;
            const quint64 n = count(from);
            // Bounds n before the multiplication below, so that it cannot overflow; after
            // require() the reservation is limited by the file size as well.
            if (n > m_table / m_refSize)
                fail("has an object running past its end");
            require(from, n * m_refSize);
            QVariantList list;
            list.reserve(qsizetype(n));
            for (quint64 k = 0; k < n; ++k) {
                Shape child;
                QVariant item = value(ref(from + k * m_refSize), depth + 1, child);
                // An item is counted even when it has no value and is left out of the list.
                shape.include(child);
                if (item.isValid()) // as the XML reader, which has no token for such a value
                    list.append(std::move(item));
            }
            // Raised after the children are included: a list of scalars gets height 1, a list
            // holding that list 2.
            ++shape.height;
            return list;
        }
        case 0xD: {
            enter(depth);
            quint64 from = at;
            const quint64 n = count(from);
            if (n > m_table / (2 * quint64(m_refSize)))
                fail("has an object running past its end");
            // All n key references come first, then the n value references. With n = 3 and 2-byte
            // references the first value's reference is 6 bytes in.
            require(from, 2 * n * m_refSize);
            QVariantMap map;
            for (quint64 k = 0; k < n; ++k) {
                const quint64 keyIndex = ref(from + k * m_refSize);
                const quint64 keyAt = offsetOf(keyIndex);
                // The marker is looked at before conversion, so a container in the place of a key
                // is refused without being walked.
                if (!isString(m_data[keyAt]))
                    fail("has a key that is not a string");
                // Needed for the call only: keys do not count towards the value limit.
                Shape keyShape;
                const QString key = value(keyIndex, depth + 1, keyShape).toString();
                Shape child;
                QVariant item = value(ref(from + (n + k) * m_refSize), depth + 1, child);
                shape.include(child);
                map.insert(key, std::move(item)); // a later equal key replaces an earlier one
            }
            ++shape.height;
            return map;
        }
        default: // dates, data, UIDs, ordered sets and unknown kinds
            return {};
        }
    }

    void enter(int depth) const
    {
        // The root has depth 0, so a limit of 2 allows three containers inside one another.
        if (depth > m_maxNesting)
            fail("is nested deeper than " + std::to_string(m_maxNesting) + " levels");
    }

    const uchar *m_data;
    quint64 m_size;
    int m_maxNesting;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objects = 0;
    quint64 m_top = 0;
    quint64 m_table = 0;
    // These four run in parallel, indexed by object number; the other three mean something only
    // once the state is `done`.
    std::vector<QVariant> m_values;
    std::vector<State> m_state;
    std::vector<int> m_height;
    std::vector<quint64> m_count;
};

} // namespace

namespace BinaryPlist {

QVariant read(const QByteArray &bytes, int maxNesting)
{
    return Reader(bytes, maxNesting).root();
}

} // namespace BinaryPlist
