#pragma once
#include <QString>
#include <optional>

// How a receiver is spoken to.
enum class CastProtocol { chromecast, airplay };

// "chromecast" / "airplay" (the JSON form).
QString castProtocolName(CastProtocol protocol);
// "CastProtocol.chromecast" (the text form).
QString castProtocolText(CastProtocol protocol);
std::optional<CastProtocol> castProtocolFromName(const QString &name);
