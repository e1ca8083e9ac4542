#pragma once
// Timers of the video view behind an interface, so tests can run the
// reconnection delays and the stall watchdog on a clock they advance by hand.
#include <functional>
#include <memory>

class IptvPlayerTimer
{
public:
    virtual ~IptvPlayerTimer() = default; // destroying a timer cancels it
};

class IptvPlayerClock
{
public:
    virtual ~IptvPlayerClock() = default;
    // Calls fn after ms (once, or every ms when periodic) on the UI event loop
    // until the returned timer is destroyed.
    virtual std::unique_ptr<IptvPlayerTimer> start(int ms, bool periodic, std::function<void()> fn) = 0;

    // The clock of the event loop (QTimer).
    static std::shared_ptr<IptvPlayerClock> system();
};
