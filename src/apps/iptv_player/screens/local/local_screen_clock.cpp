/*
 * Keeps one replaceable clock pointer; current() returns it, or the system clock while it is null.
 */
#include "apps/iptv_player/screens/local/local_screen_clock.h"

namespace {
std::shared_ptr<IptvPlayerClock> &override()
{
    // Created on the first call and shared by both functions below.
    static std::shared_ptr<IptvPlayerClock> clock;
    return clock;
}
} // namespace

namespace LocalScreenClock {
std::shared_ptr<IptvPlayerClock> current() { return override() ? override() : IptvPlayerClock::system(); }
void setForTesting(std::shared_ptr<IptvPlayerClock> clock) { override() = std::move(clock); }
} // namespace LocalScreenClock
