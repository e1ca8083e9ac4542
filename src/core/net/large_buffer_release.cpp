#include "core/net/large_buffer_release.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr qsizetype kFreedHere = 16 * 1024 * 1024;
// A few milliseconds of the system's work each: a thread waiting to map memory waits no longer.
constexpr std::uintptr_t kSliceBytes = 16 * 1024 * 1024;

// The whole pages inside the buffer's storage go back to the system (they read as zeros if
// touched again); the buffer is freed afterwards as usual.
void handPagesBack(QByteArray &buffer)
{
    if (!buffer.isDetached())
        return; // still read elsewhere
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t begin = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + std::uintptr_t(buffer.capacity())) / page * page;
    for (std::uintptr_t at = begin; at < end; at += kSliceBytes)
        madvise(reinterpret_cast<void *>(at), std::min(kSliceBytes, end - at), MADV_DONTNEED);
}
} // namespace

void LargeBufferRelease::releaseInBackground(QByteArray &buffer)
{
    if (buffer.capacity() <= kFreedHere) {
        buffer = QByteArray();
        return;
    }
    (void)QtConcurrent::run([dropped = std::exchange(buffer, QByteArray())]() mutable {
        handPagesBack(dropped);
        dropped = QByteArray();
    });
}
