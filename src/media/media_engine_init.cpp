/*
 * Switches the process-wide numeric locale to "C" on every call and remembers that.
 */
#include "media/media_engine_init.h"

#include <clocale>

namespace {
bool initialized = false;
}

namespace MediaEngineInit {
void ensureInitialized()
{
    std::setlocale(LC_NUMERIC, "C");
    initialized = true;
}
bool isInitialized() { return initialized; }
} // namespace MediaEngineInit
