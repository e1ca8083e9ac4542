// Any stored text through the local media history's decoder: it never fails as a whole
// because of one entry, and what it reads survives a write and a second read unchanged.
#include "apps/iptv_player/screens/local/recent_local_file.h"

#include <cstddef>
#include <cstdint>

namespace {

// The stored text is UTF-8: a lone surrogate read from an escape cannot be written back as it is.
QList<RecentLocalFile> asStored(QList<RecentLocalFile> entries)
{
    for (RecentLocalFile &e : entries)
        for (QString *s : {&e.path, &e.name, &e.type, &e.timestamp})
            *s = QString::fromUtf8(s->toUtf8());
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const RecentLocalFiles::Decoded decoded = RecentLocalFiles::decode(QJsonValue(text));
    const RecentLocalFiles::Decoded again = RecentLocalFiles::decode(QJsonValue(RecentLocalFiles::encode(decoded.entries)));
    if (again.damaged() || again.entries != asStored(decoded.entries))
        __builtin_trap();
    // Recording keeps at most 15 entries, one per path, the new one on top.
    const RecentLocalFile opened{QStringLiteral("/x"), QStringLiteral("x"), QStringLiteral("video"), QString()};
    const QList<RecentLocalFile> after = RecentLocalFiles::withOpened(decoded.entries, opened);
    if (after.isEmpty() || after.size() > RecentLocalFiles::kMaxEntries || !(after.first() == opened))
        __builtin_trap();
    return 0;
}
