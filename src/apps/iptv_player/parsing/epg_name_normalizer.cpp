#include "apps/iptv_player/parsing/epg_name_normalizer.h"

namespace EpgNameNormalizer {

QString _normalizeName(QStringView text)
{
    QString s = text.toString().toLower();
    // Accents folded before ".tv" is removed, so "à.tv" and "a.tv" meet.
    for (QChar &c : s) {
        switch (c.unicode()) {
        case 0x00e1: case 0x00e0: c = QLatin1Char('a'); break; // á à
        case 0x00e9: case 0x00e8: c = QLatin1Char('e'); break; // é è
        case 0x00ed: c = QLatin1Char('i'); break;              // í
        case 0x00f3: case 0x00f2: c = QLatin1Char('o'); break; // ó ò
        case 0x00fa: case 0x00fc: c = QLatin1Char('u'); break; // ú ü
        case 0x00f1: c = QLatin1Char('n'); break;              // ñ
        default: break;
        }
    }
    s.remove(QLatin1StringView(".tv"));
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out.append(c);
    }
    return out;
}

} // namespace EpgNameNormalizer
