#pragma once
// Timing helpers the screen benchmarks share: run a step, keep its times, print median and worst.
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
    std::printf("%s_median_ms=%.3f\n%s_worst_ms=%.3f\n", key, s.median(), key, s.worst());
}
