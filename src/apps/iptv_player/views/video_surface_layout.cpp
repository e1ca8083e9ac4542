/*
 * Turns an area and an aspect value into a surface rectangle with a stretch, and packs the result
 * as a variant map.
 */
#include "apps/iptv_player/views/video_surface_layout.h"

#include <QVariantMap>
#include <cmath>

VideoSurfaceLayout VideoSurfaceLayout::compute(const QSizeF &area, const QVariant &aspectRatio)
{
    VideoSurfaceLayout l;
    l.size = area;
    bool ok = false;
    const double r = aspectRatio.isValid() && !aspectRatio.isNull() ? aspectRatio.toDouble(&ok) : 0.0;
    // A value that does not convert to a number leaves ok false and gets the whole area unscaled.
    if (!ok || std::isnan(r) || r <= 0)
        return l;
    if (std::isinf(r)) {
        // The position stays at 0,0; a 960 x 1080 area gives xScale 0.5 and yScale 1.
        l.size = QSizeF(1920, 1080);
        l.xScale = area.width() / 1920.0;
        l.yScale = area.height() / 1080.0;
        return l;
    }
    // The tighter side decides: 1000 x 500 with r 1.5 gives 750 x 500, placed at x 125.
    const double w = std::min(area.width(), area.height() * r);
    const double h = w / r;
    l.size = QSizeF(w, h);
    l.position = QPointF((area.width() - w) / 2.0, (area.height() - h) / 2.0);
    return l;
}

QVariantMap VideoSurfaceLayout::toMap() const
{
    return {{QStringLiteral("x"), position.x()},
            {QStringLiteral("y"), position.y()},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
            {QStringLiteral("xScale"), xScale},
            {QStringLiteral("yScale"), yScale}};
}
