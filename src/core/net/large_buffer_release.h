#pragma once
// Gives a large buffer's memory back to the system off the window's thread, without making the
// window's thread wait for it. Unmapping a buffer of hundreds of MiB holds the process's memory
// map until every page is freed (about 150 ms a GiB), and meanwhile any thread that maps memory
// (a new large buffer, a thread's stack) waits: the window's thread starting the next download
// did, for as long. Handing the pages back in slices first leaves the unmapping nothing to free.
#include <QByteArray>

namespace LargeBufferRelease {
// Takes the buffer (it is left empty). Small buffers are freed here, at once.
void releaseInBackground(QByteArray &buffer);
} // namespace LargeBufferRelease
