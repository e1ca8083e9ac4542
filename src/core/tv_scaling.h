#pragma once
// TV scaling: with the TV flag on and a landscape view, the whole UI is laid out on
// a virtual width of 1920 and stretched to the real view. The flag is a build-time
// switch and is off in this app.
#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace TvScaling {

inline constexpr bool tvScalingEnabled = false;
inline constexpr double kVirtualWidth = 1920.0;

struct MediaSettings
{
    QSizeF size;
    double devicePixelRatio = 1.0;
    QMarginsF padding;
    QMarginsF viewInsets;
    QMarginsF viewPadding;
    bool isLandscape() const { return size.width() > size.height(); }
};

struct Result
{
    bool active = false;
    double scale = 1.0;
    MediaSettings settings; // what the app below sees
};

// Applies the scaling (and logs its "[TV Scaling]" line) when enabled and landscape.
Result apply(const MediaSettings &input, bool enabled = tvScalingEnabled);

// A double as the app's log lines show numbers: "3840.0", "2.0", "0.5".
QString numberText(double value);

} // namespace TvScaling
