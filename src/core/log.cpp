/*
 * Sends each line to its stream's Qt logging category, then to every registered sink in order of
 * id, on the calling thread. The mutex guards the sink map and the id counter.
 */
#include "core/log.h"

#include <QMutex>
#include <map>

Q_LOGGING_CATEGORY(lcConsole, "viremo.console")
Q_LOGGING_CATEGORY(lcDevLog, "viremo.dev")

namespace {
QMutex sinkMutex;
std::map<int, Log::Sink> &sinks()
{
    static std::map<int, Log::Sink> s;
    return s;
}
int nextSinkId = 1;

void emitLine(Log::Stream stream, const QString &line)
{
    if (stream == Log::Stream::Console)
        qCDebug(lcConsole).noquote() << line;
    else
        qCDebug(lcDevLog).noquote() << line;
    // Sinks run from a copy with the mutex released, so one may log, add or remove sinks without
    // deadlocking.
    std::map<int, Log::Sink> copy;
    {
        QMutexLocker lock(&sinkMutex);
        copy = sinks();
    }
    for (auto &[id, sink] : copy)
        sink(stream, line);
}
} // namespace

namespace Log {

void console(const QString &line) { emitLine(Stream::Console, line); }
void dev(const QString &line) { emitLine(Stream::Developer, line); }

int addSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex);
    const int id = nextSinkId++;
    sinks()[id] = std::move(sink);
    return id;
}

void removeSink(int id)
{
    QMutexLocker lock(&sinkMutex);
    sinks().erase(id);
}

} // namespace Log
