#include "apps/iptv_player/parsing/json_guide_reader.h"

namespace JsonGuideReader {
JsonGuideResult _parseJsonEpgStatic(QByteArrayView) { return {std::make_shared<EpgGuide>(), {}}; }
} // namespace JsonGuideReader
