#pragma once
// Watches the event loop while it lives: a 5 ms timer notes the longest time between two of its
// ticks (how long the loop was held at once) and the largest resident memory seen meanwhile
// (sampled at the ticks; peakResidentBytes() is the kernel's own peak).
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <unistd.h>

class EventLoopGaps
{
public:
    EventLoopGaps()
    {
        m_startRssBytes = residentBytes();
        m_peakRssBytes = m_startRssBytes;
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(5);
    }

    qint64 worstGapMs() const { return m_worstGapMs; }
    qint64 ticks() const { return m_ticks; }
    // Resident memory grown since the watch began, at its highest.
    qint64 peakGrowthBytes() const { return m_peakRssBytes - m_startRssBytes; }

    static qint64 residentBytes()
    {
        QFile status(QStringLiteral("/proc/self/statm"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = status.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
    }

    // The process's peak resident memory so far (the kernel's VmHWM).
    static qint64 peakResidentBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        return 0;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_worstGapMs = std::max(m_worstGapMs, now - m_lastTickMs);
        m_lastTickMs = now;
        ++m_ticks;
        m_peakRssBytes = std::max(m_peakRssBytes, residentBytes());
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTickMs = 0;
    qint64 m_worstGapMs = 0;
    qint64 m_ticks = 0;
    qint64 m_startRssBytes = 0;
    qint64 m_peakRssBytes = 0;
};
