#include "core/ui/snack_bar_service.h"

#include <QJSEngine>

SnackBarService *SnackBarService::instance()
{
    static SnackBarService *s = new SnackBarService();
    return s;
}

void SnackBarService::show(const QString &text, const QColor &color, int durationMs)
{
    m_text = text;
    m_color = color.isValid() ? color : kOrange;
    m_durationMs = durationMs;
    ++m_serial;
    emit changed();
}

SnackBarService *SnackBarServiceQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    SnackBarService *service = SnackBarService::instance();
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}
