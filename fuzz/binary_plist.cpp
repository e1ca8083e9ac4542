// Feeds arbitrary bytes to the binary property-list reader (with the "bplist00" signature put
// in front when missing, so the fuzzer spends its time past it) and checks what it promises:
// either a clear PlistUnreadable, or a value nested no deeper than asked and no larger, counted
// as if every shared part were written out, than its bound.
#include "cast/protocols/airplay/binary_plist_reader.h"

#include <QByteArray>
#include <QVariantList>
#include <QVariantMap>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kNesting = 8; // small, so that the fuzzer reaches the limit often

// Containers deep (0 for a scalar) and values held, itself included.
void measure(const QVariant &v, int &height, quint64 &values)
{
    values += 1;
    height = 0;
    QVariantList children;
    if (v.typeId() == QMetaType::QVariantList)
        children = v.toList();
    else if (v.typeId() == QMetaType::QVariantMap)
        children = v.toMap().values();
    else
        return;
    for (const QVariant &child : std::as_const(children)) {
        int h = 0;
        measure(child, h, values);
        height = std::max(height, h);
        if (values > BinaryPlist::kMaxValues)
            __builtin_trap();
    }
    height += 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!bytes.startsWith("bplist00"))
        bytes.prepend("bplist00");
    try {
        const QVariant root = BinaryPlist::read(bytes, kNesting);
        int height = 0;
        quint64 values = 0;
        measure(root, height, values);
        if (height > kNesting + 1)
            __builtin_trap();
    } catch (const PlistUnreadable &) {
    }
    return 0;
}
