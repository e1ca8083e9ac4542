#include "core/platform/process_memory.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <malloc.h>

namespace ProcessMemory {

void releaseFreedSoon()
{
#ifdef __GLIBC__
    // Trimming locks each arena in turn: wait until the screen that shows the new list or
    // guide has been built and drawn, and do it once for requests that come together.
    static std::atomic<bool> pending{false};
    if (pending.exchange(true))
        return;
    QTimer::singleShot(1000, [] {
        pending = false;
        // Walks every arena (a few milliseconds on a large heap): not on the interface's thread.
        (void)QtConcurrent::run([] { malloc_trim(0); });
    });
#endif
}

} // namespace ProcessMemory
