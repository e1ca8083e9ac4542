#include "core/tv_scaling.h"

#include "core/log.h"

#include <cmath>

namespace TvScaling {

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(value, 'f', 1);
    // Shortest text that reads back to the same value.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString text = QString::number(value, 'g', precision);
        if (text.toDouble() == value)
            return text;
    }
    return QString::number(value, 'g', 17);
}

static QMarginsF divided(const QMarginsF &m, double s)
{
    return QMarginsF(m.left() / s, m.top() / s, m.right() / s, m.bottom() / s);
}

Result apply(const MediaSettings &input, bool enabled)
{
    Result r;
    r.settings = input;
    if (!enabled || !input.isLandscape() || input.size.width() <= 0)
        return r;
    const double width = input.size.width();
    const double height = input.size.height();
    const double scale = width / kVirtualWidth;
    Log::console(QStringLiteral("[TV Scaling] Scaling active. Real width: ") + numberText(width)
                 + QStringLiteral(", Target virtual width: ") + numberText(kVirtualWidth)
                 + QStringLiteral(", ScaleFactor: ") + numberText(scale));
    r.active = true;
    r.scale = scale;
    r.settings.size = QSizeF(kVirtualWidth, height / scale);
    r.settings.devicePixelRatio = input.devicePixelRatio * scale;
    r.settings.padding = divided(input.padding, scale);
    r.settings.viewInsets = divided(input.viewInsets, scale);
    r.settings.viewPadding = divided(input.viewPadding, scale);
    return r;
}

} // namespace TvScaling
