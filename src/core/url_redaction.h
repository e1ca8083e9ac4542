#pragma once
#include <QString>

// Stream addresses often carry account credentials: user-info
// (http://user:pass@host), Xtream-style "/live/<user>/<pass>/<id>.ts" paths, or
// token query values. Every URL that goes into a log passes through here first.
namespace UrlRedaction {

// Redacts one URL. Text that is not a URL comes back unchanged.
QString redactUrl(const QString &url);

// Redacts every URL found inside a free text (error messages, log lines).
QString redactText(const QString &text);

} // namespace UrlRedaction
