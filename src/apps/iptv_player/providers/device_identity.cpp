#include "apps/iptv_player/providers/device_identity.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

namespace DeviceIdentity {

bool isValidId(const QString &id)
{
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

} // namespace DeviceIdentity
