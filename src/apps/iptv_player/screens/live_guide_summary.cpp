/*
 * Turns a channel's programme list and a given time into the texts and progress of the now/next
 * cards. compute() makes one pass to find the current and next programmes, then fills each card
 * from its programme or from fallback texts. toMap() packs the result for QML. The time is a
 * parameter, so the same input gives the same choice of programmes.
 */
#include "apps/iptv_player/screens/live_guide_summary.h"

namespace {
// Whole minutes between two times, truncated toward zero.
qint64 wholeMinutes(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 60000;
}
} // namespace

QString LiveGuideSummary::formatTime(const QDateTime &time)
{
    const QTime t = time.toLocalTime().time();
    return QStringLiteral("%1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

LiveGuideSummary LiveGuideSummary::compute(const QList<IptvEpgProgram> &programs, const QString &channelName,
                                           const QDateTime &now)
{
    LiveGuideSummary s;
    for (const IptvEpgProgram &p : programs) {
        // The end is exclusive: at exactly 21:00 a programme that stops at 21:00 is over and one
        // that starts then is current.
        if (p.start <= now && now < p.stop)
            s.current = p;
        // Keeps the earliest later start seen so far, so the list need not be sorted. After a gap
        // in the guide, next may start well after current stops.
        if (p.start > now && (!s.next || p.start < s.next->start))
            s.next = p;
    }

    if (s.current) {
        const qint64 total = wholeMinutes(s.current->start, s.current->stop);
        const qint64 elapsed = wholeMinutes(s.current->start, now);
        // From 20:00 to 21:30 at 20:45:30, 45 of 90 whole minutes give 0.5. A programme shorter
        // than a minute has a total of 0 and would divide by zero, so it stays at 0.
        s.progress = total < 1 ? 0.0 : qBound(0.0, double(elapsed) / double(total), 1.0);
        s.nowTitle = s.current->title;
        s.nowDescription = s.current->description.isEmpty()
                               ? QStringLiteral("Emisión en directo del canal ") + channelName + QLatin1Char('.')
                               : s.current->description;
        s.nowTime = formatTime(s.current->start) + QStringLiteral(" - ") + formatTime(s.current->stop);
    } else {
        s.nowTitle = QStringLiteral("Emisión en Directo: ") + channelName;
        s.nowDescription = QStringLiteral("Transmisión en directo del canal ") + channelName
                           + QStringLiteral(". Sin información de guía detallada para esta emisión.");
        // Without a programme there is no end time to show, so the card gives the present time,
        // and progress keeps its initial 0.
        s.nowTime = formatTime(now) + QStringLiteral(" (En directo)");
    }

    if (s.next) {
        s.nextHeading = QStringLiteral("A CONTINUACIÓN (") + formatTime(s.next->start) + QLatin1Char(')');
        s.nextTitle = s.next->title;
        s.nextTime = formatTime(s.next->start) + QStringLiteral(" - ") + formatTime(s.next->stop);
    } else {
        s.nextHeading = QStringLiteral("A CONTINUACIÓN");
        s.nextTitle = QStringLiteral("No hay información del siguiente programa");
        s.nextTime = QStringLiteral("--:--");
    }
    return s;
}

QVariantMap LiveGuideSummary::toMap() const
{
    return {{QStringLiteral("hasCurrent"), current.has_value()},
            {QStringLiteral("hasNext"), next.has_value()},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("nowTitle"), nowTitle},
            {QStringLiteral("nowDescription"), nowDescription},
            {QStringLiteral("nowTime"), nowTime},
            {QStringLiteral("nextHeading"), nextHeading},
            {QStringLiteral("nextTitle"), nextTitle},
            {QStringLiteral("nextTime"), nextTime}};
}
