/*
 * Keeps the mode asked for last and a log of the latest 64 requests. A repeated request enters the
 * log again, but modeChanged is emitted only when the mode differs.
 */
#include "core/platform/system_ui_mode.h"

#include <QJSEngine>

SystemUiMode *SystemUiMode::instance()
{
    static SystemUiMode *sink = new SystemUiMode();
    return sink;
}

void SystemUiMode::record(const QString &mode)
{
    m_requests << mode;
    if (m_requests.size() > kKeptRequests)
        m_requests.removeFirst();
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

SystemUiMode *SystemUiModeQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    SystemUiMode *sink = SystemUiMode::instance();
    QJSEngine::setObjectOwnership(sink, QJSEngine::CppOwnership);
    return sink;
}
