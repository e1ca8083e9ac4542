// Any bytes through the playlist scanner, with and without the DTT provider's rules, whole and in pieces.
#include "apps/iptv_player/parsing/m3u_parser.h"
#include "core/app_config.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Lent bytes: the parser copies them for the list it returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QString dttList = AppConfig::dttTvListUrl();
    const M3uParseResult plain = M3uParser::_parseM3UStatic(bytes, QStringList(), std::nullopt);
    static const M3uParser::DttRules dttRules{AppConfig::dttDomain(), AppConfig::extraChannelUrl(), AppConfig::extraChannelLogo()};
    const M3uParseResult dtt = M3uParser::_parseM3UStatic(bytes, QStringList{QStringLiteral("http://h/a")}, dttList, dttRules);
    // The DTT rules only drop entries and add the extra channel.
    if (plain.ok() && dtt.channels.size() > plain.channels.size() + 1)
        __builtin_trap();
    // Reading the list in small pieces side by side gives the very same entries or error
    // (compared entry by entry: every text of every entry is read from the file).
    const M3uParseResult pieces = M3uParser::_parseM3UInPieces(bytes, {}, std::nullopt, qsizetype(size % 17) + 1);
    if (pieces.error != plain.error || pieces.channels != plain.channels)
        __builtin_trap();
    if (size < 4096) {
        const QString line = QString::fromUtf8(bytes);
        (void)M3uParser::_extractAttribute(line, QStringLiteral("tvg-logo"));
        (void)M3uParser::_isForeignChannel(line);
    }
    return 0;
}
