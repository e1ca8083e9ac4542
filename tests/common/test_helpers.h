#pragma once
// Small helpers shared by the tests.
#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Collects every log line while alive.
class LogCapture
{
public:
    LogCapture()
    {
        m_id = Log::addSink([this](Log::Stream, const QString &line) {
            QMutexLocker lock(&m_mutex);
            m_lines << line;
        });
    }
    ~LogCapture() { Log::removeSink(m_id); }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    bool contains(const QString &fragment) const
    {
        for (const QString &l : lines())
            if (l.contains(fragment))
                return true;
        return false;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    int m_id = 0;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Gives the test process its own HOME and per-user folders, so nothing touches the real user's data.
// Call before QCoreApplication exists (e.g. from a static initializer or main).
inline void isolateUserDirs()
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
}

// Spins the event loop until pred() holds or timeoutMs passes.
inline bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
