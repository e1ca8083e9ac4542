// A flood of mDNS records (distinct fake instances, as a hostile device on the network can
// send) through the record cache, each one remembered and then looked up the way the client
// handles every record of every response. Beside it the same flood through a plain list
// scanned per record (the cache before it was indexed and bounded). Prints key=value lines;
// fails when a record just remembered is not found.
#include "../common/bench_checks.h"
#include "cast/utils/mdns_record_cache.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <cstdio>

namespace {

Dns::ResourceRecord fake(int i)
{
    Dns::ResourceRecord r = Dns::srvRecord(QStringLiteral("Fake TV %1._googlecast._tcp.local").arg(i), "h.local", 8009);
    r.rdata = QByteArray::number(i);
    return r;
}

// The list as it was: every record compared (name folded) with everything held, no bound.
struct LinearCache
{
    struct Entry
    {
        Dns::ResourceRecord record;
        QDeadlineTimer expiry;
        quint64 packet;
    };
    QList<Entry> entries;
    void remember(const Dns::ResourceRecord &record, quint64 packet)
    {
        const QString key = Dns::canonicalName(record.name);
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            const Entry &e = entries[i];
            if (e.record.type != record.type || Dns::canonicalName(e.record.name) != key)
                continue;
            if ((record.cacheFlush && e.packet != packet) || e.record.rdata == record.rdata)
                entries.removeAt(i);
        }
        entries.append({record, QDeadlineTimer(std::chrono::seconds(record.ttl)), packet});
    }
    qsizetype find(const QString &name, quint16 type)
    {
        const QString key = Dns::canonicalName(name);
        qsizetype n = 0;
        for (const Entry &e : std::as_const(entries))
            n += !e.expiry.hasExpired() && e.record.type == type && Dns::canonicalName(e.record.name) == key;
        return n;
    }
};

template<class Cache> double run(Cache &cache, int records)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype found = 0;
    for (int i = 0; i < records; ++i) {
        const Dns::ResourceRecord r = fake(i);
        cache.remember(r, quint64(i));
        if constexpr (std::is_same_v<Cache, MdnsRecordCache>)
            found += cache.find(r.name, Dns::SRV).size();
        else
            found += cache.find(r.name, Dns::SRV);
    }
    if (found != records)
        std::fprintf(stderr, "lookups found %lld of %d\n", static_cast<long long>(found), records);
    BenchChecks::expect(found == records, "every record just remembered is found");
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    MdnsRecordCache indexed;
    LinearCache linear;
    const double indexedMs = run(indexed, records);
    const double linearMs = run(linear, records);
    MdnsRecordCache big;
    const double flood100kMs = run(big, 100000);
    std::printf("records=%d\nindexed_ms=%.1f\nlinear_ms=%.1f\nindexed_100k_ms=%.1f\nindexed_held=%lld\nlinear_held=%lld\n",
                records, indexedMs, linearMs, flood100kMs, static_cast<long long>(big.size()),
                static_cast<long long>(linear.entries.size()));
    return BenchChecks::exitCode();
}
