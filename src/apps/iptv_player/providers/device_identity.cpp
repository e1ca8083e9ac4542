/*
 * Checks and makes the id by which the portal knows this device, and builds the page address from
 * it; no state is kept here, so storing an id is up to the caller.
 */
#include "apps/iptv_player/providers/device_identity.h"

#include "core/app_config.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace DeviceIdentity {

bool isValidId(const QString &id)
{
    // Each separator is matched by itself, so a mixed "00:1A-2b:3C-4D:5E" passes too.
    static const QRegularExpression pattern(QStringLiteral("^([0-9A-Fa-f]{2}[:-]){5}([0-9A-Fa-f]{2})$"));
    return pattern.match(id).hasMatch();
}

QString makeRandomId()
{
    static const char digits[] = "0123456789ABCDEF";
    QStringList pairs;
    for (int i = 0; i < 6; ++i) {
        QString pair;
        pair += QLatin1Char(digits[QRandomGenerator::global()->bounded(16)]);
        pair += QLatin1Char(digits[QRandomGenerator::global()->bounded(16)]);
        pairs << pair;
    }
    return pairs.join(QLatin1Char(':'));
}

QString uploadAddress(const QString &deviceId, const QString &deviceKey)
{
    // encodeURIComponent: letters, digits and - _ . ! ~ * ' ( ) stay; every other UTF-8 byte is %XX.
    const auto uriComponent = [](const QString &text) { return QString::fromLatin1(text.toUtf8().toPercentEncoding("!~*'()")); };
    // The ":" of an id goes out as %3A. An empty key still leaves "&key=" at the end.
    return AppConfig::portalBaseUrl() + QStringLiteral("/upload?mac=") + uriComponent(deviceId) + QStringLiteral("&key=")
           + (deviceKey.isEmpty() ? QString() : uriComponent(deviceKey));
}

} // namespace DeviceIdentity
