#pragma once
// How the process gives memory back to the system. A big list (100,000 entries: a 16 MB
// download and its parse) and a guide (tens of MB of XMLTV) are read on worker threads into
// large temporary buffers; glibc keeps freed memory for reuse, so without this the process
// would stay near that peak for the rest of the session.
namespace ProcessMemory {
// After a large piece of work has freed its temporaries: hands every arena's free pages back
// to the system, a second later on a worker thread. Call from a thread with an event loop.
void releaseFreedSoon();
} // namespace ProcessMemory
