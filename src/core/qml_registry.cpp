/*
 * Queues registration callbacks and runs them once, in the order they were added.
 */
#include "core/qml_registry.h"

#include <vector>

namespace {
// Built on first use, because add may run during static initialisation, before this file's globals
// are ready.
std::vector<std::function<void()>> &registrations()
{
    static std::vector<std::function<void()>> list;
    return list;
}
bool done = false;
} // namespace

namespace QmlRegistry {
bool add(std::function<void()> registration)
{
    registrations().push_back(std::move(registration));
    return true;
}
void registerAll()
{
    if (done)
        return;
    done = true;
    for (auto &r : registrations())
        r();
}
} // namespace QmlRegistry
