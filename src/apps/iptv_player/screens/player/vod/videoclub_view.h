#pragma once
// What the videoclub workspace shows, chosen in this order: the on-demand player, the
// recordings workspace, the home catalogue, then the phone's levels or the desktop grid.
#include <QObject>
#include <QString>
#include <optional>

namespace VideoclubView {
Q_NAMESPACE

enum class Kind {
    Player,          // a title, recording or download plays
    Recordings,      // mode "Grabaciones"
    HomeCatalogue,   // "Inicio" with an empty search
    PhoneCategories, // phone level 0: rail and category list
    PhoneGrid,       // phone level 1: header, heading, search field, grid
    PhoneDetail,     // phone level 2: header and the detail panel
    DesktopGrid,     // the grid beside the detail panel
};
Q_ENUM_NS(Kind)

struct Inputs
{
    bool vodPlayerOpen = false;
    bool hasActiveChannel = false;
    QString mode;
    std::optional<QString> selectedCategory;
    QString searchQuery;
    bool isPhone = false;
    int phoneLevel = 0;
};

Kind choose(const Inputs &in);

// The heading over the grid: the category, else "Series" or "Películas" by mode.
QString heading(const QString &mode, const std::optional<QString> &selectedCategory);

// Poster grid geometry: tiles at most 150 wide, 16 between columns, 16 side margins.
int gridColumns(double usableWidth);

} // namespace VideoclubView
