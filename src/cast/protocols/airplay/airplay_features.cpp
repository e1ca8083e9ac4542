/*
 * Turns the advertised text into one 64-bit mask and prints a mask for the log. Text that cannot
 * be read gives an empty mask instead of an error.
 */
#include "cast/protocols/airplay/airplay_features.h"

#include <QStringList>
#include <optional>

namespace {

// An empty half counts as 0, while bad digits or more than 32 bits give none.
std::optional<uint64_t> half(QString part)
{
    part = part.trimmed();
    if (part.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        part = part.mid(2);
    if (part.isEmpty())
        return 0;
    bool ok = false;
    const uint v = part.toUInt(&ok, 16); // a half is 32 bits
    if (!ok)
        return std::nullopt;
    return v;
}

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

AirPlayFeatures AirPlayFeatures::parse(const QString &text)
{
    if (text.isEmpty())
        return {};
    const QStringList parts = text.split(QLatin1Char(','));
    const std::optional<uint64_t> low = half(parts.value(0));
    std::optional<uint64_t> high = 0;
    if (parts.size() > 1)
        high = half(parts.value(1));
    // One unreadable half voids the other too.
    if (!low || !high)
        return {};
    // "0x1,0x20000" gives 0x2000000000001: bit 17 of the high half becomes bit 49.
    return {(*high << 32) | *low};
}

QString AirPlayFeatures::toString() const
{
    return QStringLiteral("AirPlayFeatures(0x%1, video=%2, audio=%3, screen=%4, hap=%5)")
        .arg(QString::number(mask, 16), boolText(supportsVideo()), boolText(supportsAudio()), boolText(supportsScreen()),
             boolText(requiresHapPairing()));
}
