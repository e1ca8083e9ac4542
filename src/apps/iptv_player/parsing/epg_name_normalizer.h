#pragma once
// The simplified form of a channel name used for fuzzy guide matching: lower case,
// common Spanish/Catalan accents folded, ".tv" removed, only a-z and 0-9 kept.
#include <QString>
#include <QStringView>

namespace EpgNameNormalizer {
QString _normalizeName(QStringView text);
} // namespace EpgNameNormalizer
