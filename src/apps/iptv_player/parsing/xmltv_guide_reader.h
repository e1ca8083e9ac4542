#pragma once
// Reads an XMLTV guide straight from its UTF-8 bytes: "<channel id=...><display-name>"
// pairs become lookup names (display name lower-cased and trimmed -> channel id) and
// "<programme start stop channel><title>[<desc>]" elements become programmes under their
// channel attribute. Matching is case-insensitive; titles and descriptions are kept as they
// stand (character references included). The buffer is taken over and compacted in place,
// so the guide costs little more than the file itself.
#include "apps/iptv_player/parsing/epg_guide.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QStringView>
#include <memory>
#include <optional>

namespace XmltvGuideReader {

std::shared_ptr<EpgGuide> _parseEpgStatic(QByteArray utf8);

// "YYYYMMDDhhmmss" optionally followed by a blank and "+hhmm"/"-hhmm"; the zone offset's
// hours and minutes both apply (+0530 is five and a half hours). None when shorter than
// 14 characters or a field is not a number. The result is in local time.
std::optional<QDateTime> _parseXmltvDateStatic(QStringView text);
// The same as milliseconds since the epoch (UTC).
std::optional<qint64> parseXmltvDateMs(QByteArrayView text);

} // namespace XmltvGuideReader
