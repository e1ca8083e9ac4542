#pragma once
// What makes a benchmark's run fail: figures that are missing or make no sense (nothing
// measured, no rows, a step that never finished, NaN, a negative time). Each failed check is
// named on stderr and the run's exit code becomes 1, so that its seconds-long smoke round in
// `make test` fails instead of printing nonsense.
#include <cmath>
#include <cstdio>

namespace BenchChecks {

inline bool &failed()
{
    static bool any = false;
    return any;
}

// `ok`, or the run fails with `what` named.
inline bool expect(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "benchmark check failed: %s\n", what);
        failed() = true;
    }
    return ok;
}

// A time, rate or size: a finite number, not below zero. Returns it, to print.
inline double figure(const char *key, double value)
{
    if (!std::isfinite(value) || value < 0) {
        std::fprintf(stderr, "benchmark check failed: %s=%f is not a figure\n", key, value);
        failed() = true;
    }
    return value;
}

// A count of what the run made or found: at least `least`. Returns it, to print.
inline long long count(const char *key, long long value, long long least = 1)
{
    if (value < least) {
        std::fprintf(stderr, "benchmark check failed: %s=%lld, expected at least %lld\n", key, value, least);
        failed() = true;
    }
    return value;
}

// main()'s return value.
inline int exitCode() { return failed() ? 1 : 0; }

} // namespace BenchChecks
