#pragma once
// Reads the DTT provider's JSON guide: an array of {"name", "events": [{"hi", "hf", "t",
// "d", "c", "g"}]} with times in whole seconds since the epoch. Each channel's name, lower-
// cased and trimmed, and its simplified form (".tv" removed, "_" as blank, blanks collapsed)
// lead to the name, which keys its programmes. A hand-written reader over the UTF-8 bytes.
#include "apps/iptv_player/parsing/epg_guide.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

struct JsonGuideResult
{
    std::shared_ptr<EpgGuide> guide; // never null; partial when error is set
    QString error;                   // empty when the whole guide was read
};

namespace JsonGuideReader {

// Text that is not JSON gives an empty guide. A value of the wrong type ends the reading:
// what was read before stays, the programmes of the channel being read are lost, its lookup
// names remain. The error is logged by the caller.
JsonGuideResult _parseJsonEpgStatic(QByteArrayView utf8);

} // namespace JsonGuideReader
