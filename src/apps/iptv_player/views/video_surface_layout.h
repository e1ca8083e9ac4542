#pragma once
// Where the video surface goes inside the view for each aspect mode:
//   none              the whole area; the engine keeps the picture's own aspect ("contain")
//   positive infinity a 1920 x 1080 frame (picture fitted inside it), stretched over the area
//   finite r > 0      the largest centred box of width/height r
// Other values (0, negative, NaN) count as none.
#include <QPointF>
#include <QSizeF>
#include <QVariant>

struct VideoSurfaceLayout
{
    QPointF position;    // top-left of the surface inside the area
    QSizeF size;         // the surface's own size (what the engine renders into)
    double xScale = 1.0; // stretch applied after rendering
    double yScale = 1.0;

    static VideoSurfaceLayout compute(const QSizeF &area, const QVariant &aspectRatio);
    QVariantMap toMap() const;
};
