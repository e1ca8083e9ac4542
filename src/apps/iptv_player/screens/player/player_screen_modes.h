/*
 * Holds constants only, usable without an instance and shared as one definition by all including
 * files. Matching is by exact text, so an edited string stops matching any copy stored or typed
 * elsewhere. No mode equals a category: "Favoritos" and "Mis Favoritos" are different values.
 */
#pragma once
// The player screen's modes and pseudo-categories, compared as plain strings everywhere.
#include <QString>

struct PlayerScreenModes
{
    static inline const QString kModeLive = QStringLiteral("Live TV");
    static inline const QString kModeMovies = QStringLiteral("Movies");
    static inline const QString kModeSeries = QStringLiteral("Series");
    static inline const QString kModeRadios = QStringLiteral("Radios");
    static inline const QString kModeFavorites = QStringLiteral("Favoritos");
    static inline const QString kModeRecents = QStringLiteral("Recientes");
    static inline const QString kModeRecordings = QStringLiteral("Grabaciones");
    static inline const QString kModeEpg = QStringLiteral("EPG");
    static inline const QString kCategoryHome = QStringLiteral("Inicio");
    static inline const QString kCategoryFavorites = QStringLiteral("Mis Favoritos");
    static inline const QString kCategoryRecents = QStringLiteral("Vistos Recientemente");
    static inline const QString kCategoryOther = QStringLiteral("Otros");
};
