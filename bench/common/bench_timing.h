#pragma once
// Timing helpers the screen benchmarks share: run a step, keep its times, print median and worst
// (a step never run, or a time that is no figure, fails the run).
#include "bench_checks.h"

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <functional>

struct Stats
{
    QList<double> ms;
    void add(double v) { ms.append(v); }
    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s[s.size() / 2];
    }
    double worst() const { return ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

inline double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

inline void print(const char *key, const Stats &s)
{
    BenchChecks::count(key, s.ms.size());
    for (double v : s.ms)
        BenchChecks::figure(key, v);
    std::printf("%s_median_ms=%.3f\n%s_worst_ms=%.3f\n", key, s.median(), key, s.worst());
}
