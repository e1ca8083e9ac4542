// Which addresses a fetch for a stream may reach: the class of an address, and the reach of each class.
#include "core/net/address_class.h"

#include <QTest>

using AddressClass::Kind;

class TestAddressClass : public QObject
{
    Q_OBJECT

private slots:
    void classes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("kind");
        const QList<QPair<const char *, Kind>> rows = {
            {"8.8.8.8", Kind::Public},           {"172.32.0.1", Kind::Public},       {"2001:db8::1", Kind::Public},
            {"10.1.2.3", Kind::Private},         {"172.16.0.1", Kind::Private},      {"172.31.255.255", Kind::Private},
            {"192.168.1.20", Kind::Private},     {"100.64.0.1", Kind::Private},      {"fd12::1", Kind::Private},
            {"169.254.169.254", Kind::LinkLocal}, {"fe80::1", Kind::LinkLocal},      {"127.0.0.1", Kind::Loopback},
            {"127.8.9.10", Kind::Loopback},      {"::1", Kind::Loopback},            {"::ffff:127.0.0.1", Kind::Loopback},
            {"::ffff:192.168.0.1", Kind::Private}, {"0.0.0.0", Kind::Unroutable},    {"::", Kind::Unroutable},
            {"224.0.0.251", Kind::Unroutable},   {"255.255.255.255", Kind::Unroutable}, {"ff02::fb", Kind::Unroutable},
        };
        // The address is also the row name, so a failing row names its address. The kind is stored
        // as int because QFETCH must name exactly the type the column was declared with.
        for (const auto &row : rows)
            QTest::newRow(row.first) << QString::fromLatin1(row.first) << int(row.second);
    }
    void classes()
    {
        QFETCH(QString, address);
        QFETCH(int, kind);
        QCOMPARE(int(AddressClass::classify(QHostAddress(address))), kind);
    }

    // Tries all 25 pairs of origin and target. A target missing from an origin's list must be
    // refused: Private to Loopback is false, and Unroutable reaches nothing, not even itself.
    void reach()
    {
        const Kind all[] = {Kind::Public, Kind::Private, Kind::LinkLocal, Kind::Loopback, Kind::Unroutable};
        // origin -> the classes it may reach
        const QHash<Kind, QList<Kind>> allowed = {
            {Kind::Public, {Kind::Public}},
            {Kind::Private, {Kind::Public, Kind::Private}},
            {Kind::LinkLocal, {Kind::Public, Kind::Private, Kind::LinkLocal}},
            {Kind::Loopback, {Kind::Public, Kind::Private, Kind::LinkLocal, Kind::Loopback}},
            {Kind::Unroutable, {}},
        };
        for (Kind origin : all)
            for (Kind target : all)
                QCOMPARE(AddressClass::mayReach(origin, target), allowed.value(origin).contains(target));
    }

    void scopeNeedsItsOriginFirst()
    {
        FetchScope scope("stream.example");
        QVERIFY(!scope.allows(QHostAddress("8.8.8.8"))); // origin not looked up yet
        scope.setOriginAddress(QHostAddress("192.168.1.2"));
        QVERIFY(scope.allows(QHostAddress("192.168.1.3")));
        QVERIFY(!scope.allows(QHostAddress("127.0.0.1")));
        // The refusal text must not give away the address it was asked about.
        QVERIFY(!scope.refusal(QHostAddress("127.0.0.1")).contains("127.0.0.1"));
        FetchScope unresolved("nowhere.invalid");
        unresolved.setOriginUnresolvable();
        QVERIFY(!unresolved.allows(QHostAddress("8.8.8.8")));
    }
};

QTEST_GUILESS_MAIN(TestAddressClass)
#include "tst_address_class.moc"
