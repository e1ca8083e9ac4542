// Providers and the discovery manager over a browse the test controls: merging, the
// first reporter of an id winning, the self and computer filters, run restarts and
// ends, and the service-info rules for names, ids and TXT pairs.
#include "cast/core/discovery_manager.h"
#include "cast/protocols/airplay/airplay_discovery_provider.h"
#include "cast/protocols/chromecast/chromecast_discovery_provider.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The full service name is built as instance, dot, type: "A" becomes "A._googlecast._tcp.local".
// The friendly name is later cut from it at "._" unless the TXT data has an "fn" key.
MdnsServiceInfo info(const QString &instance, const QString &address, int port, QMap<QString, QString> txt,
                     const QString &type = "_googlecast._tcp.local")
{
    return MdnsServiceInfo{instance + "." + type, address, port, std::move(txt)};
}

// Hands out browses that the test feeds by service type.
struct FakeMdns
{
    QObject context;
    // Keeps only the newest browse for each type. A restart replaces the entry, so a test that
    // needs the old browse must copy its pointer first.
    QHash<QString, MdnsServiceStreamPtr> browses;
    int cancelled = 0;
    // The returned function captures this object, so FakeMdns must outlive the providers using it.
    // The tests declare it first, which means it is destroyed last.
    DeviceDiscoveryProvider::MdnsLookup lookup()
    {
        return [this](const QString &type) {
            auto stream = std::make_shared<MdnsServiceStream>();
            QObject::connect(stream.get(), &MdnsServiceStream::cancelRequested, &context, [this] { ++cancelled; });
            browses.insert(type, stream);
            return stream;
        };
    }
    // Gives a null pointer until a browse of this type has been requested, so call it only after
    // discovery has started.
    MdnsServiceStreamPtr cast() const { return browses.value("_googlecast._tcp.local"); }
    MdnsServiceStreamPtr airplay() const { return browses.value("_airplay._tcp.local"); }
};

// Stores every published list as a whole snapshot, so the size of lists counts the updates and not
// the devices. It also holds the stream, keeping it alive for the length of the test.
struct Collector
{
    QObject context; // connections end with the collector
    DeviceListStreamPtr stream;
    QList<CastDeviceList> lists;
    QStringList errors;
    bool finished = false;
    // Qt does not replay signals to late connections, so a collector is built directly from the
    // result of startDiscovery, before the test feeds any device.
    explicit Collector(DeviceListStreamPtr s) : stream(std::move(s))
    {
        QObject::connect(stream.get(), &DeviceListStream::devicesChanged, &context,
                         [this](const CastDeviceList &l) { lists << l; });
        QObject::connect(stream.get(), &DeviceListStream::errorOccurred, &context,
                         [this](const QString &e) { errors << e; });
        QObject::connect(stream.get(), &DeviceListStream::finished, &context, [this] { finished = true; });
    }
    // Reads the newest snapshot only, and gives an empty list when nothing has been published yet.
    QStringList lastNames() const
    {
        QStringList names;
        if (!lists.isEmpty())
            for (const CastDevice &d : lists.last())
                names << d.name();
        return names;
    }
};

} // namespace

class TestDiscoveryManager : public QObject
{
    Q_OBJECT
private slots:
    void serviceInfoNamesAndIds_data();
    void serviceInfoNamesAndIds();
    void txtTable();
    void noProvidersEndsAtOnce();
    void providerListsGrowAndIgnoreRepeatedIds();
    void providerForwardsErrorsAndEnds();
    void sharedIdAppearsOnceFirstReporterWins();
    void filtersSelfAndAirplayComputers();
    void restartClosesFirstRunAndNewRunLastsFullTime();
    void disposeStopsProviders();

private:
    // Both providers share one FakeMdns but ask for different service types, so each gets its own
    // browse. Chromecast comes first, which makes it providers()[0].
    std::shared_ptr<DiscoveryManager> manager(FakeMdns &mdns, std::optional<QString> localIp = std::nullopt)
    {
        auto m = std::make_shared<DiscoveryManager>(QList<DiscoveryManager::ProviderPtr>{
            std::make_shared<ChromecastDiscoveryProvider>(mdns.lookup()),
            std::make_shared<AirPlayDiscoveryProvider>(mdns.lookup())});
        // The address is read from the closure and not from the coroutine's frame, so the closure
        // has to be alive while the body runs.
        m->setLocalIpLookup([localIp]() -> QCoro::Task<std::optional<QString>> { co_return localIp; });
        return m;
    }
};

void TestDiscoveryManager::serviceInfoNamesAndIds_data()
{
    QTest::addColumn<QString>("name");
    // TXT pairs are written as a flat list of alternating keys and values, which the test turns
    // back into a map.
    QTest::addColumn<QStringList>("txt");
    QTest::addColumn<QString>("friendly");
    QTest::addColumn<QString>("id");
    QTest::newRow("instance name") << "Salon._googlecast._tcp.local" << QStringList{} << "Salon" << "";
    QTest::newRow("fn wins") << "X._googlecast._tcp.local" << QStringList{"fn", "Cocina", "id", "a1"} << "Cocina"
                             << "a1";
    // An "fn" key that is present but empty still wins: the name is empty and does not fall back
    // to "X".
    QTest::newRow("empty fn counts") << "X._googlecast._tcp.local" << QStringList{"fn", ""} << "" << "";
    // Cutting at a "._" in position 0 would leave an empty name, so the whole service name is
    // kept.
    QTest::newRow("leading ._ keeps all") << "._googlecast._tcp.local" << QStringList{} << "._googlecast._tcp.local"
                                          << "";
    QTest::newRow("no ._") << "plainname" << QStringList{"deviceid", "D"} << "plainname" << "D";
    // Both keys are present and "id" is preferred; "deviceid" serves only when "id" is missing, as
    // in the row above.
    QTest::newRow("id before deviceid") << "A._airplay._tcp.local" << QStringList{"deviceid", "D", "id", "I"} << "A"
                                        << "I";
}

void TestDiscoveryManager::serviceInfoNamesAndIds()
{
    QFETCH(QString, name);
    QFETCH(QStringList, txt);
    QFETCH(QString, friendly);
    QFETCH(QString, id);
    MdnsServiceInfo i{name, "192.168.1.5", 8009, {}};
    // Steps over whole pairs: for {"fn", "Cocina", "id", "a1"}, k is 0 and then 2. A last key
    // without a value would be skipped.
    for (int k = 0; k + 1 < txt.size(); k += 2)
        i.txt.insert(txt[k], txt[k + 1]);
    QCOMPARE(i.friendlyName(), friendly);
    QCOMPARE(i.deviceId(), id);
    const CastDevice cc = i.toChromecastDevice();
    // The conversion called decides the protocol, not the service type in the name: the "_airplay"
    // row also gives a Chromecast device here.
    QCOMPARE(cc.protocol(), CastProtocol::chromecast);
    QCOMPARE(cc.addressText(), QStringLiteral("192.168.1.5"));
    QCOMPARE(cc.metadata(), i.txt);
    QCOMPARE(i.toAirplayDevice().protocol(), CastProtocol::airplay);
}

void TestDiscoveryManager::txtTable()
{
    const auto pairs = MdnsServiceInfo::parseTxt("fn=Living Room\nid=\n=x\nnoequals");
    // "id=" stays with an empty value, while "=x" has no key and "noequals" has no separator, so
    // both are dropped.
    QCOMPARE(pairs, (QMap<QString, QString>{{"fn", "Living Room"}, {"id", ""}}));
    MdnsServiceInfo i{"Salon._googlecast._tcp.local", "10.0.0.2", 8009, pairs};
    QCOMPARE(i.deviceId(), QString(""));
    QCOMPARE(i.friendlyName(), QStringLiteral("Living Room"));
    // Trimmed pieces, later keys replace earlier ones, "=" inside values kept.
    QCOMPARE(MdnsServiceInfo::parseTxt("  a=1 \n\n a=2\nb=x=y\n"), (QMap<QString, QString>{{"a", "2"}, {"b", "x=y"}}));
    // Pairs from an earlier TXT answer are kept and extended.
    QCOMPARE(MdnsServiceInfo::parseTxt("b=2", {{"a", "1"}}), (QMap<QString, QString>{{"a", "1"}, {"b", "2"}}));
}

void TestDiscoveryManager::noProvidersEndsAtOnce()
{
    // With no provider to wait for, the stream must end by itself and without publishing an empty
    // list.
    DiscoveryManager m({});
    Collector c(m.startDiscovery());
    QVERIFY(waitUntil([&] { return c.finished; }));
    QVERIFY(c.lists.isEmpty());
}

void TestDiscoveryManager::providerListsGrowAndIgnoreRepeatedIds()
{
    FakeMdns mdns;
    ChromecastDiscoveryProvider provider(mdns.lookup());
    // The provider is driven without a manager. The one-second run must outlast the waits below,
    // because the stream is still expected to be open just before stopDiscovery.
    Collector c(provider.startDiscovery(std::chrono::seconds(1)));
    QVERIFY(mdns.cast());
    mdns.cast()->add(info("A", "10.0.0.2", 8009, {{"id", "a"}}));
    mdns.cast()->add(info("A2", "10.0.0.3", 8009, {{"id", "a"}})); // same id: ignored
    mdns.cast()->add(info("B", "10.0.0.4", 8009, {{"id", "b"}}));
    QVERIFY(waitUntil([&] { return c.lists.size() == 2; }));
    // The pause gives an unwanted third list time to arrive; without it the count below could pass
    // too early.
    QTest::qWait(50);
    QCOMPARE(c.lists.size(), 2);
    QCOMPARE(c.lastNames(), QStringList({"A", "B"}));
    QCOMPARE(c.lists.last().first().addressText(), QStringLiteral("10.0.0.2"));
    QVERIFY(!c.finished);
    provider.stopDiscovery();
    QCOMPARE(mdns.cancelled, 1);
    QVERIFY(waitUntil([&] { return c.finished; }));
    QCOMPARE(provider.devices().size(), 2); // kept until the next start
}

void TestDiscoveryManager::providerForwardsErrorsAndEnds()
{
    FakeMdns mdns;
    AirPlayDiscoveryProvider provider(mdns.lookup());
    Collector c(provider.startDiscovery(std::chrono::seconds(15)));
    mdns.airplay()->addError("socket failed");
    // Closing the browse must end the provider's stream well before the 15-second run is over,
    // with the earlier error already delivered.
    mdns.airplay()->close();
    QVERIFY(waitUntil([&] { return c.finished; }));
    QCOMPARE(c.errors, QStringList({"socket failed"}));
    // A new start forgets the old devices.
    mdns.browses.clear();
    Collector again(provider.startDiscovery(std::chrono::seconds(15)));
    QVERIFY(provider.devices().isEmpty());
    provider.dispose();
}

void TestDiscoveryManager::sharedIdAppearsOnceFirstReporterWins()
{
    FakeMdns mdns;
    auto m = manager(mdns);
    Collector c(m->startDiscovery());
    // AirPlay reports first in this run, so its entry stands for the shared id.
    mdns.airplay()->add(info("TV", "10.0.0.9", 7000, {{"deviceid", "same"}}, "_airplay._tcp.local"));
    // The AirPlay entry must be in before the Chromecast browse is fed, or the order of the two
    // reports would be open. AirPlay is second in the provider list, so its win shows that report
    // order decides.
    QVERIFY(waitUntil([&] { return c.lists.size() == 1; }));
    mdns.cast()->add(info("TV-cast", "10.0.0.9", 8009, {{"id", "same"}}));
    mdns.cast()->add(info("Other", "10.0.0.8", 8009, {{"id", "other"}}));
    // The two cast reports bring two more lists, although only "Other" is new: the duplicate id
    // still causes an update with unchanged content.
    QVERIFY(waitUntil([&] { return c.lists.size() == 3; }));
    QCOMPARE(c.lastNames(), QStringList({"TV", "Other"}));
    QCOMPARE(c.lists.last().first().protocol(), CastProtocol::airplay);
    // Errors of a provider are ignored by the manager.
    mdns.cast()->addError("boom");
    // An error that must not appear can only be checked by giving it time to arrive.
    QTest::qWait(50);
    QVERIFY(c.errors.isEmpty());
    m->stopDiscovery();
    QVERIFY(waitUntil([&] { return c.finished; }));
}

// Two filters are at work: a device at this machine's own address is dropped, and AirPlay devices
// whose model names a computer are dropped.
void TestDiscoveryManager::filtersSelfAndAirplayComputers()
{
    FakeMdns mdns;
    auto m = manager(mdns, QStringLiteral("10.0.0.50"));
    Collector c(m->startDiscovery());
    // The own address is looked up asynchronously. Feeding "Self" before it is known would let
    // that device through.
    QVERIFY(waitUntil([&] { return m->localIp().has_value(); }));
    mdns.cast()->add(info("Self", "10.0.0.50", 8009, {{"id", "self"}}));
    // The model is the same as that of the first AirPlay computer below, but the computer filter
    // does not apply to Chromecast, so this one stays.
    mdns.cast()->add(info("CastMac", "10.0.0.51", 8009, {{"id", "cm"}, {"model", "MacBookPro18,3"}}));
    // The last entry is all capitals, so the model match must ignore case.
    const char *computers[] = {"MacBookPro18,3", "iMac21,1", "MacPro7,1", "Macmini9,1", "Mac14,2", "MACBOOKAIR"};
    int n = 0;
    for (const char *model : computers)
        mdns.airplay()->add(info(QString("Computer%1").arg(n), "10.0.0.6" + QString::number(n), 7000,
                                 {{"deviceid", QString("c%1").arg(n++)}, {"model", model}}, "_airplay._tcp.local"));
    mdns.airplay()->add(info("AppleTV", "10.0.0.70", 7000, {{"deviceid", "tv"}, {"model", "AppleTV6,2"}},
                             "_airplay._tcp.local"));
    // A device without a model cannot be recognised as a computer, so it is kept.
    mdns.airplay()->add(info("NoModel", "10.0.0.71", 7000, {{"deviceid", "nm"}}, "_airplay._tcp.local"));
    // The devices to keep are fed after the computers, so reaching three names with the right
    // content means the computers were passed over.
    QVERIFY(waitUntil([&] { return c.lastNames().size() == 3; }));
    QTest::qWait(50);
    QCOMPARE(c.lastNames(), QStringList({"CastMac", "AppleTV", "NoModel"}));
    // A filtered device's id still counts as seen: a later device with that id stays out.
    mdns.airplay()->add(info("SelfTwin", "10.0.0.72", 7000, {{"deviceid", "self"}}, "_airplay._tcp.local"));
    QTest::qWait(100);
    QVERIFY(!c.lastNames().contains("SelfTwin"));
    m->dispose();
}

void TestDiscoveryManager::restartClosesFirstRunAndNewRunLastsFullTime()
{
    FakeMdns mdns;
    auto m = manager(mdns);
    // The length is chosen against the 500 ms pause below: a leftover timer of the first run would
    // fire about 1000 ms after the restart, clearly short of the 1500 ms the second run must last.
    const auto run = std::chrono::milliseconds(1500);
    m->setRunDuration(run);
    Collector first(m->startDiscovery());
    // Copied now because the restart puts a new browse under the same service type.
    const auto firstCast = mdns.cast();
    QTest::qWait(500);
    // Started just before the restart, so the measured time covers the whole second run and cannot
    // come out shorter than it.
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    Collector second(m->startDiscovery());
    QVERIFY(waitUntil([&] { return first.finished; }));
    QVERIFY(firstCast->isCancelled());
    QVERIFY(mdns.cast() != firstCast);
    // Events of the old browse no longer reach anyone.
    firstCast->add(info("Old", "10.0.0.2", 8009, {{"id", "old"}}));
    // Added after "Old", so a leak from the cancelled browse would show up in one of the two
    // collectors checked below.
    mdns.cast()->add(info("New", "10.0.0.3", 8009, {{"id", "new"}}));
    QVERIFY(waitUntil([&] { return second.lists.size() == 1; }));
    QCOMPARE(second.lastNames(), QStringList({"New"}));
    QStringList firstNames;
    for (const CastDeviceList &list : first.lists)
        for (const CastDevice &d : list)
            firstNames << d.name();
    // The first run must have published nothing at all. On failure the message names the devices
    // that came through.
    QVERIFY2(first.lists.isEmpty(), qPrintable(firstNames.join(',')));
    QVERIFY(waitUntil([&] { return second.finished; }, 30000));
    // The first run's timer was cancelled: the second run ended on its own full time.
    QVERIFY2(sinceRestart.elapsed() >= run.count(), qPrintable(QString::number(sinceRestart.elapsed())));
    // Nobody called stop here: running out of time must itself reset both the manager and its
    // provider.
    QVERIFY(!m->isRunning());
    QVERIFY(!m->providers()[0]->isRunning());
}

void TestDiscoveryManager::disposeStopsProviders()
{
    FakeMdns mdns;
    auto m = manager(mdns);
    Collector c(m->startDiscovery());
    m->dispose();
    QVERIFY(waitUntil([&] { return c.finished; }));
    // There is one browse for each of the two providers, and dispose must cancel both.
    QCOMPARE(mdns.cancelled, 2);
    for (const auto &p : m->providers())
        QVERIFY(!p->isRunning());
}

int main(int argc, char **argv)
{
    isolateUserDirs();
    // Stream events and run timers are delivered by the Qt event loop, so the application object
    // must exist before the tests start.
    QCoreApplication app(argc, argv);
    TestDiscoveryManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_discovery_manager.moc"
