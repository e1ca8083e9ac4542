#pragma once
// The now/next cards of the live pane: which programme is on, which comes next,
// how far the current one has run, and the texts shown (with fallbacks when the
// guide has nothing for the channel). Recomputed on every rebuild of the pane.
#include "apps/iptv_player/models/iptv_epg_program.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

struct LiveGuideSummary
{
    std::optional<IptvEpgProgram> current; // the last in list order with start <= now < stop
    std::optional<IptvEpgProgram> next;    // earliest start after now; first in list order on ties
    double progress = 0;                   // whole minutes elapsed / whole minutes long, 0..1

    QString nowTitle;
    QString nowDescription;
    QString nowTime;
    QString nextHeading;
    QString nextTitle;
    QString nextTime;

    static LiveGuideSummary compute(const QList<IptvEpgProgram> &programs, const QString &channelName,
                                    const QDateTime &now);
    // Local hour and minute, two digits each: "07:05".
    static QString formatTime(const QDateTime &time);
    // The texts and progress for QML (keys as the members, plus hasCurrent/hasNext).
    QVariantMap toMap() const;
};
