#pragma once
// Diagnostic lines of the casting engine ("Chromecast: connected", "MediaProxy: ...").
// Written in debug builds only; a release build stays silent unless the category is
// switched on explicitly (QT_LOGGING_RULES="viremo.cast.debug=true"), which tests do.
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcCast)

namespace CastLog {

// True when engine lines are written at all; lets callers skip building costly texts.
bool enabled();

// Writes "<component>: <message>" to the console log when enabled.
void write(const QString &component, const QString &message);

} // namespace CastLog
