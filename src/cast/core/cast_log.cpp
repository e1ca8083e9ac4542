/*
 * Gates the engine's diagnostic lines on a logging category that acts as a switch; the text itself
 * goes through Log::console.
 */
#include "cast/core/cast_log.h"

#include "core/log.h"

#ifdef NDEBUG
Q_LOGGING_CATEGORY(lcCast, "viremo.cast", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcCast, "viremo.cast", QtDebugMsg)
#endif

namespace CastLog {

bool enabled() { return lcCast().isDebugEnabled(); }

void write(const QString &component, const QString &message)
{
    if (!enabled())
        return;
    Log::console(component + QStringLiteral(": ") + message);
}

} // namespace CastLog
