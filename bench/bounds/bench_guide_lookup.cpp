// A guide where one channel has a huge number of programmes (a broken or hostile source), among
// ordinary channels. Prints key=value lines, times in milliseconds: the read's closing step on the
// worker (sorting and indexing), the first and a repeated programme lookup for that channel and for
// an ordinary one on the window's thread (goal: a few ms), the now/next computation over the
// channel's list, and how many of its programmes the guide keeps.
//   bench_guide_lookup [programmes]     (default 1000000)
#include "apps/iptv_player/parsing/epg_guide.h"
#include "apps/iptv_player/screens/live_guide_summary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <cstdio>

namespace {
double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

EpgGuide::Programme programme(EpgGuide::Builder &builder, qint64 startMs, qint64 stopMs, const QByteArray &title)
{
    EpgGuide::Programme p;
    p.startMs = startMs;
    p.stopMs = stopMs;
    p.titleOffset = quint32(builder.text().size());
    p.titleLength = quint32(title.size());
    builder.text() += title;
    p.descLength = EpgGuide::Programme::kNoDescription;
    return p;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 1000000;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    // The huge channel: one-minute programmes, half of them already over; fifty ordinary channels
    // with a day of half-hour programmes.
    EpgGuide::Builder builder;
    const int huge = builder.keyFor(QStringLiteral("huge.tv"));
    builder.setLookupName(QStringLiteral("huge"), QStringLiteral("huge.tv"));
    const qint64 from = now - qint64(count / 2) * 60000;
    for (int i = 0; i < count; ++i)
        builder.addProgramme(huge, programme(builder, from + i * 60000LL, from + (i + 1) * 60000LL, "Programa " + QByteArray::number(i % 997)));
    for (int c = 0; c < 50; ++c) {
        const QString key = QStringLiteral("canal%1.tv").arg(c);
        const int k = builder.keyFor(key);
        builder.setLookupName(QStringLiteral("canal %1").arg(c), key);
        for (int i = -24; i < 24; ++i)
            builder.addProgramme(k, programme(builder, now + i * 1800000LL, now + (i + 1) * 1800000LL, "Noticias"));
    }
    QElapsedTimer t;
    t.start();
    const std::shared_ptr<EpgGuide> guide = builder.finish();
    std::printf("programmes=%d\nfinish_on_worker_ms=%.1f\n", count, ms(t));

    t.restart();
    const QList<IptvEpgProgram> first = guide->programsForKey(QStringLiteral("huge.tv"));
    std::printf("first_lookup_ms=%.2f (goal: a few ms)\n", ms(t));
    t.restart();
    const QList<IptvEpgProgram> again = guide->programsForKey(QStringLiteral("huge.tv"));
    std::printf("repeated_lookup_ms=%.3f\n", ms(t));
    t.restart();
    const LiveGuideSummary summary = LiveGuideSummary::compute(again, QStringLiteral("Huge"), QDateTime::fromMSecsSinceEpoch(now));
    std::printf("now_next_ms=%.2f\n", ms(t));
    IptvChannelModel ordinary;
    ordinary.name = QStringLiteral("Canal 7");
    ordinary.streamUrl = QStringLiteral("http://127.0.0.1:9/7");
    t.restart();
    const QList<IptvEpgProgram> small = guide->getEpgForChannel(ordinary);
    std::printf("ordinary_first_lookup_ms=%.2f\n", ms(t));
    std::printf("programmes_listed=%lld\nordinary_listed=%lld\nhas_current=%d\n", qint64(first.size()),
                qint64(small.size()), summary.current ? 1 : 0);
    return 0;
}
