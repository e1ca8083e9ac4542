/*
 * Turns a resolved service instance into a CastDevice. parseTxt() builds the map that
 * friendlyName() and deviceId() read their keys from, and toDevice() combines their results with
 * the address and port.
 */
#include "cast/utils/mdns_service_info.h"

#include <QHostAddress>

QString MdnsServiceInfo::friendlyName() const
{
    const auto fn = txt.constFind(QStringLiteral("fn"));
    if (fn != txt.constEnd())
        return fn.value();
    // "Salon._googlecast._tcp.local" is cut at 5, giving "Salon"; a name that starts with "._"
    // would leave nothing and is returned whole.
    const qsizetype cut = name.indexOf(QLatin1String("._"));
    if (cut >= 1)
        return name.left(cut);
    return name;
}

QString MdnsServiceInfo::deviceId() const
{
    if (txt.contains(QStringLiteral("id")))
        return txt.value(QStringLiteral("id"));
    if (txt.contains(QStringLiteral("deviceid")))
        return txt.value(QStringLiteral("deviceid"));
    return {};
}

CastDevice MdnsServiceInfo::toDevice(CastProtocol protocol) const
{
    return CastDevice(deviceId(), friendlyName(), protocol, QHostAddress(address), port, txt);
}

CastDevice MdnsServiceInfo::toChromecastDevice() const { return toDevice(CastProtocol::chromecast); }
CastDevice MdnsServiceInfo::toAirplayDevice() const { return toDevice(CastProtocol::airplay); }

// The map passed in is the starting point, so a caller can merge several TXT records by feeding
// each result into the next call.
QMap<QString, QString> MdnsServiceInfo::parseTxt(const QString &text, QMap<QString, QString> pairs)
{
    const QStringList pieces = text.split(QLatin1Char('\n'));
    for (const QString &raw : pieces) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" gives "a" the value "b=c", and "fn=" stores an
        // empty value.
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 1)
            continue; // no "=" or an empty key
        pairs.insert(piece.left(eq), piece.mid(eq + 1));
    }
    return pairs;
}
