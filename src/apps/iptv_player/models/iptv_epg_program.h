#pragma once
// One programme-guide entry; each channel's list is sorted by start.
#include <QDateTime>
#include <QMetaType>
#include <QString>

struct IptvEpgProgram
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QDateTime start MEMBER start)
    Q_PROPERTY(QDateTime stop MEMBER stop)
public:
    static inline const QString kNoDescription = QStringLiteral("Sin descripción disponible.");

    QString title;
    QString description = kNoDescription;
    QDateTime start; // local time
    QDateTime stop;  // local time

    bool operator==(const IptvEpgProgram &o) const = default;
};
Q_DECLARE_METATYPE(IptvEpgProgram)
