#pragma once
// The clock of the local-media viewers' timers (controls auto-hide, slideshow
// advance, the disc's turn is QML's own): the event loop's by default; tests
// hand in a clock they advance by hand before a screen opens.
#include "apps/iptv_player/views/iptv_player_clock.h"

#include <memory>

namespace LocalScreenClock {
std::shared_ptr<IptvPlayerClock> current();
// Null restores the event loop's clock.
void setForTesting(std::shared_ptr<IptvPlayerClock> clock);
} // namespace LocalScreenClock
