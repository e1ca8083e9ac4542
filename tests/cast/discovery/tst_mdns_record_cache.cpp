// The mDNS record cache: found by name (any letter case) and type, bounded with the oldest
// record going first, cache-flush and goodbye records, and refreshes counting as new.
#include "cast/utils/mdns_record_cache.h"

#include <QtTest>

namespace {

const QString kService = QStringLiteral("_googlecast._tcp.local");

// Records as received carry their raw data; the cache tells records apart by it.
Dns::ResourceRecord received(Dns::ResourceRecord r)
{
    r.rdata = (r.target + '|' + r.ipv4Text() + '|' + QString::number(r.port)).toUtf8();
    return r;
}
Dns::ResourceRecord ptrTo(const QString &instance, quint32 ttl = 4500)
{
    return received(Dns::ptrRecord(kService, instance + "." + kService, ttl));
}
Dns::ResourceRecord aRecord(const QString &name, const QString &address, quint32 ttl = 120)
{
    return received(Dns::aRecord(name, address, ttl));
}

QStringList targets(const QList<Dns::ResourceRecord> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.target;
    return out;
}

} // namespace

class TestMdnsRecordCache : public QObject
{
    Q_OBJECT
private slots:
    void namesMatchWithoutLetterCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "Living Room._googlecast._tcp.local" << "Living Room._googlecast._tcp.local" << true;
        QTest::newRow("letter case") << "Living Room._googlecast._tcp.local" << "LIVING room._GoogleCast._TCP.Local" << true;
        QTest::newRow("trailing dot") << "tv.local" << "TV.local." << true;
        QTest::newRow("other name") << "Living Room._googlecast._tcp.local" << "Kitchen._googlecast._tcp.local" << false;
        // DNS folds ASCII letters only.
        QTest::newRow("non-ASCII kept") << QString::fromUtf8("Salón.local") << QString::fromUtf8("SALÓN.local") << false;
    }
    void namesMatchWithoutLetterCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        MdnsRecordCache cache;
        cache.remember(received(Dns::srvRecord(stored, "tv.local", 8009)), 1);
        QCOMPARE(cache.find(asked, Dns::SRV).size(), found ? 1 : 0);
        QVERIFY(cache.find(stored, Dns::TXT).isEmpty()); // another type
    }

    void oldestRecordGoesBeyondTheCapacity()
    {
        MdnsRecordCache cache(3);
        for (const char *name : {"a", "b", "c"})
            cache.remember(ptrTo(name), 1);
        QCOMPARE(cache.size(), 3);
        // Refreshing "a" (same data again) makes it the newest: "b" is now the oldest.
        cache.remember(ptrTo("a"), 2);
        cache.remember(ptrTo("d"), 3);
        QCOMPARE(cache.size(), 3);
        QCOMPARE(targets(cache.find(kService, Dns::PTR)),
                 QStringList({"c." + kService, "a." + kService, "d." + kService}));
        // Other names and types share the one bound.
        cache.remember(aRecord("tv.local", "192.168.1.20"), 4);
        QCOMPARE(cache.size(), 3);
        QCOMPARE(targets(cache.find(kService, Dns::PTR)), QStringList({"a." + kService, "d." + kService}));
        QCOMPARE(cache.find("tv.local", Dns::A).size(), 1);
    }

    void defaultCapacityHoldsAFlood()
    {
        MdnsRecordCache cache;
        QCOMPARE(cache.capacity(), 4096);
        for (int i = 0; i < 5000; ++i)
            cache.remember(received(Dns::srvRecord(QStringLiteral("fake-%1._googlecast._tcp.local").arg(i), "h.local", 8009)),
                          quint64(i));
        QCOMPARE(cache.size(), 4096);
        QVERIFY(cache.find("fake-903._googlecast._tcp.local", Dns::SRV).isEmpty());
        QCOMPARE(cache.find("FAKE-904._googlecast._tcp.local", Dns::SRV).size(), 1);
        QCOMPARE(cache.find("fake-4999._googlecast._tcp.local", Dns::SRV).size(), 1);
    }

    void cacheFlushAndGoodbye()
    {
        MdnsRecordCache cache;
        cache.remember(aRecord("tv.local", "192.168.1.20"), 1);
        cache.remember(aRecord("tv.local", "192.168.1.21"), 1);
        QCOMPARE(cache.find("tv.local", Dns::A).size(), 2);
        // A flush record of a later packet replaces both; its siblings in that packet stay.
        QVERIFY(aRecord("tv.local", "10.0.0.5").cacheFlush);
        cache.remember(aRecord("TV.local", "10.0.0.5"), 2);
        cache.remember(aRecord("tv.local", "10.0.0.6"), 2);
        // Without the flush bit a record is added beside the others.
        Dns::ResourceRecord shared = aRecord("tv.local", "10.0.0.7");
        shared.cacheFlush = false;
        cache.remember(shared, 3);
        QStringList addresses;
        for (const auto &r : cache.find("tv.local", Dns::A))
            addresses << r.ipv4Text();
        QCOMPARE(addresses, QStringList({"10.0.0.5", "10.0.0.6", "10.0.0.7"}));
        // A goodbye (TTL 0) removes that record only.
        Dns::ResourceRecord goodbye = aRecord("tv.local", "10.0.0.5", 0);
        goodbye.cacheFlush = false;
        cache.remember(goodbye, 4);
        QCOMPARE(cache.find("tv.local", Dns::A).size(), 2);
        QCOMPARE(cache.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMdnsRecordCache)
#include "tst_mdns_record_cache.moc"
