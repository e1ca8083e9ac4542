#include "apps/iptv_player/parsing/xmltv_guide_reader.h"

namespace XmltvGuideReader {
std::shared_ptr<EpgGuide> _parseEpgStatic(QByteArray) { return std::make_shared<EpgGuide>(); }
std::optional<QDateTime> _parseXmltvDateStatic(QStringView) { return std::nullopt; }
std::optional<qint64> parseXmltvDateMs(QByteArrayView) { return std::nullopt; }
} // namespace XmltvGuideReader
