#pragma once
// Large buffers filled right after they are allocated (a parsed playlist, its texts) spend
// much of their first touch in page faults, one per 4 KiB page. Asking the kernel for
// transparent huge pages over such a buffer makes that one fault per 2 MiB. Only advice:
// where the system does not offer it, nothing changes.
#include <cstddef>

namespace HugePages {

// Advises huge pages for the whole 2 MiB blocks inside [data, data + bytes); does nothing for
// buffers under a few MiB, where it would not pay.
void advise(void *data, std::size_t bytes);

} // namespace HugePages
