#pragma once
// An XMLTV guide around a given time for guide tests: each named channel gets programmes of
// `minutes` from 12 hours before to 12 hours after, aligned to the half hour, titled
// "<name> <n>" (n counts from the first programme) with a short description.
#include <QByteArray>
#include <QDateTime>
#include <QStringList>

inline QByteArray guideXmltvTime(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + " +0000";
}

// The first programme's start: the half hour at or before `now`, less 12 hours.
inline QDateTime guideXmltvFirstStart(const QDateTime &now)
{
    const qint64 s = now.toSecsSinceEpoch();
    return QDateTime::fromSecsSinceEpoch(s - s % 1800 - 12 * 3600);
}

// `firstStart`, when given, replaces the half-hour start (programmes then begin at that instant
// and every `minutes` after it).
inline QByteArray guideXmltv(const QStringList &names, const QDateTime &now, int minutes = 30, const QDateTime &firstStart = {})
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int c = 0; c < names.size(); ++c)
        x += "<channel id=\"g" + QByteArray::number(c) + "\"><display-name>" + names[c].toUtf8() + "</display-name></channel>\n";
    const QDateTime from = firstStart.isValid() ? firstStart : guideXmltvFirstStart(now);
    for (int c = 0; c < names.size(); ++c) {
        int n = 0;
        for (QDateTime t = from; t < now.addSecs(12 * 3600); t = t.addSecs(minutes * 60), ++n)
            x += "<programme start=\"" + guideXmltvTime(t) + "\" stop=\"" + guideXmltvTime(t.addSecs(minutes * 60))
                 + "\" channel=\"g" + QByteArray::number(c) + "\"><title>" + names[c].toUtf8() + " " + QByteArray::number(n)
                 + "</title><desc>Sobre " + names[c].toUtf8() + "</desc></programme>\n";
    }
    return x + "</tv>\n";
}
