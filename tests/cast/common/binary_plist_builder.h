#pragma once
// Binary property lists ("bplist00") built by hand, object by object, with references given
// by index: what no writer makes on its own (shared references, cycles, nesting 30,000 deep,
// offsets and counts out of range) as well as ordinary lists. Used by the reader's tests and the
// hostile-reply benchmark.
//
//   BinaryPlistBuilder b;
//   const int key = b.string("rate");
//   const int root = b.dict({key}, {b.real(1.0)});
//   const QByteArray bytes = b.build(root);
#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <cstring>

// Trailer fields that override what the builder would write (-1: keep).
struct BinaryPlistTrailer
{
    int offsetSize = -1;
    int refSize = -1;
    qint64 objects = -1;
    qint64 top = -1;
    qint64 tableOffset = -1;
};

class BinaryPlistBuilder
{
public:
    int refSize = 2;    // bytes per object reference
    int offsetSize = 4; // bytes per offset table entry

    // An object given as its bytes (marker first); its index.
    int add(const QByteArray &object)
    {
        m_objects.append(object);
        return int(m_objects.size() - 1);
    }
    // Reserves an index now, for an object given later with set() (cycles, chains).
    int reserve() { return add(QByteArray(1, '\0')); }
    void set(int index, const QByteArray &object) { m_objects[index] = object; }

    int boolean(bool v) { return add(QByteArray(1, v ? '\x09' : '\x08')); }
    int integer(qint64 v) { return add(QByteArray(1, '\x13') + bigEndian(quint64(v), 8)); }
    int real(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return add(QByteArray(1, '\x23') + bigEndian(bits, 8));
    }
    int string(const QByteArray &ascii) { return add(sized(0x50, quint64(ascii.size())) + ascii); }
    int array(const QList<int> &items) { return add(array(items, refSize)); }
    int dict(const QList<int> &keys, const QList<int> &values) { return add(dict(keys, values, refSize)); }

    // Object bytes, for set() and for counts that do not match the references that follow.
    static QByteArray array(const QList<int> &items, int refSize, quint64 count = ~quint64(0))
    {
        return sized(0xA0, count == ~quint64(0) ? quint64(items.size()) : count) + refs(items, refSize);
    }
    static QByteArray dict(const QList<int> &keys, const QList<int> &values, int refSize)
    {
        return sized(0xD0, quint64(keys.size())) + refs(keys, refSize) + refs(values, refSize);
    }
    // A marker with its count: in the low nibble, or as an integer object after it.
    static QByteArray sized(int type, quint64 count)
    {
        if (count < 15)
            return QByteArray(1, char(type | int(count)));
        return QByteArray(1, char(type | 0x0F)) + QByteArray(1, '\x13') + bigEndian(count, 8);
    }
    static QByteArray bigEndian(quint64 v, int bytes)
    {
        QByteArray out(bytes, '\0');
        for (int i = bytes - 1; i >= 0; --i, v >>= 8)
            out[i] = char(v & 0xFF);
        return out;
    }

    // The whole list with `top` as its root; the trailer's fields can be overridden.
    using Trailer = BinaryPlistTrailer;
    QByteArray build(int top, const Trailer &tweak = {}) const
    {
        QByteArray out("bplist00");
        QList<quint64> offsets;
        for (const QByteArray &o : m_objects) {
            offsets.append(quint64(out.size()));
            out += o;
        }
        const quint64 table = quint64(out.size());
        for (quint64 at : offsets)
            out += bigEndian(at, offsetSize);
        out += QByteArray(6, '\0');
        out += char(tweak.offsetSize >= 0 ? tweak.offsetSize : offsetSize);
        out += char(tweak.refSize >= 0 ? tweak.refSize : refSize);
        out += bigEndian(tweak.objects >= 0 ? quint64(tweak.objects) : quint64(m_objects.size()), 8);
        out += bigEndian(tweak.top >= 0 ? quint64(tweak.top) : quint64(top), 8);
        out += bigEndian(tweak.tableOffset >= 0 ? quint64(tweak.tableOffset) : table, 8);
        return out;
    }

private:
    static QByteArray refs(const QList<int> &items, int refSize)
    {
        QByteArray out;
        for (int i : items)
            out += bigEndian(quint64(i), refSize);
        return out;
    }

    QList<QByteArray> m_objects;
};

// The hostile shapes, each with what it does to a reader that trusts it.
namespace HostilePlists {

// A dictionary root {"k": v}.
inline int rootWith(BinaryPlistBuilder &b, int value) { return b.dict({b.string("k")}, {value}); }

// Arrays nested `depth` deep, each holding the next (30,000: 210 KB).
inline QByteArray deepNesting(int depth)
{
    BinaryPlistBuilder b;
    b.refSize = 4;
    QList<int> levels;
    for (int i = 0; i < depth; ++i)
        levels << b.reserve();
    for (int i = 0; i < depth; ++i)
        b.set(levels[i], i + 1 < depth ? BinaryPlistBuilder::array({levels[i + 1]}, b.refSize) : QByteArray("\x09", 1));
    return b.build(rootWith(b, levels.value(0)));
}

// `levels` arrays, each holding the next one twice: 2^levels values in 4 bytes a level.
inline QByteArray referenceBomb(int levels)
{
    BinaryPlistBuilder b;
    b.refSize = 1;
    b.offsetSize = 1;
    int next = b.string("x");
    for (int i = 0; i < levels; ++i)
        next = b.array({next, next});
    return b.build(rootWith(b, next));
}

// A chain of arrays each holding the one before, all listed by the root: every object read
// once at a shallow depth, yet the last one nested `length` deep.
inline QByteArray sharedChain(int length)
{
    BinaryPlistBuilder b;
    b.refSize = 4;
    QList<int> chain{b.boolean(true)};
    for (int i = 0; i < length; ++i)
        chain << b.array({chain.last()});
    return b.build(rootWith(b, b.array(chain)));
}

// A dictionary whose value is an array holding that dictionary.
inline QByteArray cycle()
{
    BinaryPlistBuilder b;
    const int root = b.reserve();
    const int key = b.string("k");
    const int loop = b.array({root});
    b.set(root, BinaryPlistBuilder::dict({key}, {loop}, b.refSize));
    return b.build(root);
}

// An array that claims `count` entries.
inline QByteArray hugeCount(quint64 count)
{
    BinaryPlistBuilder b;
    const int item = b.boolean(true);
    const int list = b.add(BinaryPlistBuilder::array({item, item}, b.refSize, count));
    return b.build(rootWith(b, list));
}

// A small valid list, for the trailer and offset cases.
inline QByteArray small(BinaryPlistBuilder::Trailer tweak = {})
{
    BinaryPlistBuilder b;
    return b.build(rootWith(b, b.real(1.5)), tweak);
}

} // namespace HostilePlists
