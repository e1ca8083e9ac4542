/*
 * Converts a protocol to its JSON name and its text form, and reads the JSON name back.
 */
#include "cast/core/cast_protocol.h"

QString castProtocolName(CastProtocol protocol)
{
    switch (protocol) {
    case CastProtocol::chromecast:
        return QStringLiteral("chromecast");
    case CastProtocol::airplay:
        return QStringLiteral("airplay");
    }
    return {};
}

QString castProtocolText(CastProtocol protocol)
{
    return QStringLiteral("CastProtocol.") + castProtocolName(protocol);
}

// Accepts only the exact JSON name: "airplay" matches, while "AirPlay" and "CastProtocol.airplay"
// give none.
std::optional<CastProtocol> castProtocolFromName(const QString &name)
{
    if (name == QLatin1String("chromecast"))
        return CastProtocol::chromecast;
    if (name == QLatin1String("airplay"))
        return CastProtocol::airplay;
    return std::nullopt;
}
