#pragma once
// The start-up probe of the portal's "/api/config": only its "socketUrl" is logged.
#include <QCoro/QCoroTask>

namespace ConfigProbe {

inline constexpr int kTimeoutMs = 1500;

// Never throws; every failure is logged with "[Sockets] Failed to fetch dynamic config: ".
QCoro::Task<> run(int timeoutMs = kTimeoutMs);

} // namespace ConfigProbe
