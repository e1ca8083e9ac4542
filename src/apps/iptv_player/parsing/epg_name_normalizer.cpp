#include "apps/iptv_player/parsing/epg_name_normalizer.h"

namespace EpgNameNormalizer {
QString _normalizeName(QStringView text) { return text.toString(); }
} // namespace EpgNameNormalizer
