#pragma once
// One resolved DNS-SD service instance.
#include "cast/core/cast_device.h"

#include <QMap>
#include <QString>

struct MdnsServiceInfo
{
    QString name;    // full instance name: "Salon._googlecast._tcp.local"
    QString address; // dotted IPv4 text from the A answer
    int port = 0;    // from the SRV answer
    QMap<QString, QString> txt;

    // TXT "fn" when present (even empty), else the instance part of name, else name.
    QString friendlyName() const;
    // TXT "id", else "deviceid", else "".
    QString deviceId() const;

    CastDevice toChromecastDevice() const;
    CastDevice toAirplayDevice() const;
    CastDevice toDevice(CastProtocol protocol) const;

    // Pairs from the TXT text: lines split at line feeds, trimmed, "key=value" with a
    // non-empty key; a later key replaces an earlier one; other lines are skipped.
    static QMap<QString, QString> parseTxt(const QString &text, QMap<QString, QString> pairs = {});
};

Q_DECLARE_METATYPE(MdnsServiceInfo)
