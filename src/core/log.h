#pragma once
// Plain log lines without levels, as the app has always written them:
// the debug console (most lines) and the developer log (cloud/storage, session
// restore, global audio). Components prefix their own bracketed tag, e.g.
// Log::console("[IPTV Provider] Loaded 12 channels").
#include <QLoggingCategory>
#include <QString>
#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcConsole)
Q_DECLARE_LOGGING_CATEGORY(lcDevLog)

namespace Log {

enum class Stream { Console, Developer };

void console(const QString &line);
void dev(const QString &line);

// Listeners see every line (tests capture lines with them). Returns an id for removeSink.
using Sink = std::function<void(Stream, const QString &)>;
int addSink(Sink sink);
void removeSink(int id);

} // namespace Log
