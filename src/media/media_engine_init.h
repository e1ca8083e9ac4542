#pragma once
// Prepares the process for libmpv once: it refuses to start unless numbers are
// formatted the C way, and Qt sets the locale from the environment.
namespace MediaEngineInit {
void ensureInitialized();
bool isInitialized();
}
