/*
 * Pure functions that pick the workspace view, its heading and the grid's column count from the
 * values passed in.
 */
#include "apps/iptv_player/screens/player/vod/videoclub_view.h"

#include <cmath>

namespace VideoclubView {

Kind choose(const Inputs &in)
{
    // The tests run by priority: an open player with an active channel beats every mode and
    // category.
    if (in.vodPlayerOpen && in.hasActiveChannel)
        return Kind::Player;
    if (in.mode == QLatin1String("Grabaciones"))
        return Kind::Recordings;
    // At level 0 a phone shows its categories, even with "Inicio" selected.
    const bool phoneCategories = in.isPhone && in.phoneLevel == 0;
    if (in.selectedCategory == QLatin1String("Inicio") && in.searchQuery.isEmpty() && !phoneCategories)
        return Kind::HomeCatalogue;
    if (in.isPhone) {
        if (in.phoneLevel >= 2)
            return Kind::PhoneDetail;
        return in.phoneLevel == 1 ? Kind::PhoneGrid : Kind::PhoneCategories;
    }
    return Kind::DesktopGrid;
}

QString heading(const QString &mode, const std::optional<QString> &selectedCategory)
{
    if (selectedCategory)
        return *selectedCategory;
    return mode == QLatin1String("Series") ? QStringLiteral("Series") : QStringLiteral("Películas");
}

int gridColumns(double usableWidth)
{
    if (!std::isfinite(usableWidth) || usableWidth <= 0)
        return 1;
    // Rounding up keeps columns at most 166 wide: 1000 gives 7.
    return std::max(1, int(std::ceil(usableWidth / 166.0)));
}

} // namespace VideoclubView
