// Discovery against a real mDNS responder (npm multicast-dns). The test builds two
// network namespaces joined only by a veth pair: the responder runs in one, cast-probe
// (the real providers, manager and mDNS client) in the other. Nothing can reach any
// real network from there. Without the rights to make namespaces the test is skipped.
#include "test_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs a scripted mDNS responder and the discovery probe in two network namespaces, then checks
// the device lists the probe printed and the questions the responder logged. The namespaces and
// their link must exist before a test runs. Each test passes discover() a list of services and
// gets back a Run with all it needs to check. The namespace names and the temporary directory are
// the state shared between these calls. Both addresses lie in the same /24, so the two sides reach
// each other without a gateway.
const QString querierAddress = QStringLiteral("10.77.0.1");
const QString responderAddress = QStringLiteral("10.77.0.2");

// What one discover() call collected. An early return hands back a default Run, so the tests check
// exitCode before they look at the lists.
struct Run
{
    QList<QJsonArray> lists;    // every devices event, in order
    QList<QJsonObject> questions; // what the responder heard
    // Stays -1 unless the probe ended by itself, so a crash, or a kill after the time limit,
    // cannot pass for success.
    int exitCode = -1;
    QString stderrText;
};

// One entry of services.json. With additionals false the querier has to ask for SRV, A and TXT
// itself; fromQuery is the number of the PTR question that gets the first answer, so 3 leaves the
// first two unanswered.
QJsonObject service(const QString &type, const QString &instance, const QString &host, const QString &address,
                    int port, const QStringList &txt, bool additionals, int fromQuery = 1)
{
    return QJsonObject{{"type", type},
                       {"instance", instance},
                       {"host", host},
                       {"address", address},
                       {"port", port},
                       {"txt", QJsonArray::fromStringList(txt)},
                       {"additionals", additionals},
                       {"fromQuery", fromQuery}};
}

// Written without a trailing dot, because the name in the responder's log is compared with this
// text exactly.
const QString cc = QStringLiteral("_googlecast._tcp.local");
const QString ap = QStringLiteral("_airplay._tcp.local");

} // namespace

class TestDiscoveryNetns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void findsNamesTxtLateDevicesAndFilters();
    void fallsBackToUnicastWhenPortIsTaken();

private:
    bool ip(const QStringList &args, QString *error = nullptr);
    Run discover(const QJsonArray &services, bool holdPort);

    // Empty until initTestCase picks the names; cleanupTestCase takes an empty name as nothing to
    // delete.
    QString m_querierNs;
    QString m_responderNs;
    QTemporaryDir m_dir;
};

// Runs one ip command to its end. The caller decides what a failure means: the setup skips the
// test, while the cleanup ignores it.
bool TestDiscoveryNetns::ip(const QStringList &args, QString *error)
{
    QProcess p;
    p.start("ip", args);
    // waitForFinished is also false when the program could not start, so a missing tool, a hang, a
    // crash and a nonzero exit all end up here.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = "ip " + args.join(' ') + ": " + QString::fromUtf8(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

void TestDiscoveryNetns::initTestCase()
{
    if (QStandardPaths::findExecutable("ip").isEmpty())
        QSKIP("the ip tool (iproute2) is not installed");
    if (QStandardPaths::findExecutable("node").isEmpty()
        || !QFileInfo::exists(VIREMO_TESTS_DIR "/peers/node_modules/multicast-dns"))
        QSKIP("node or the multicast-dns peer is missing (run scripts/deps.sh)");
    // The process id keeps the namespaces of parallel runs apart: process 4321 uses vq4321 and
    // vr4321.
    const QString tag = QString::number(QCoreApplication::applicationPid());
    m_querierNs = "vq" + tag;
    m_responderNs = "vr" + tag;
    QString error;
    // The first command that needs special rights, so a user without them is skipped here with
    // nothing to undo.
    if (!ip({"netns", "add", m_querierNs}, &error))
        QSKIP(qPrintable("cannot create a network namespace: " + error));
    if (!ip({"netns", "add", m_responderNs}, &error)) {
        // QSKIP leaves the function at once, so the namespace already made has to go first.
        ip({"netns", "del", m_querierNs});
        QSKIP(qPrintable("cannot create a network namespace: " + error));
    }
    // The veth pair is born inside the namespaces; the host's own interfaces are never involved.
    const QStringList setup[] = {
        {"-n", m_querierNs, "link", "add", "vq0", "type", "veth", "peer", "name", "vr0", "netns", m_responderNs},
        {"-n", m_querierNs, "addr", "add", querierAddress + "/24", "dev", "vq0"},
        {"-n", m_responderNs, "addr", "add", responderAddress + "/24", "dev", "vr0"},
        {"-n", m_querierNs, "link", "set", "lo", "up"},
        {"-n", m_responderNs, "link", "set", "lo", "up"},
        {"-n", m_querierNs, "link", "set", "vq0", "up"},
        {"-n", m_responderNs, "link", "set", "vr0", "up"},
        {"-n", m_querierNs, "route", "add", "224.0.0.0/4", "dev", "vq0"},
        {"-n", m_responderNs, "route", "add", "224.0.0.0/4", "dev", "vr0"},
    };
    for (const QStringList &step : setup) {
        if (!ip(step, &error)) {
            // The namespaces may be half set up by now. Deleting one destroys the veth end inside
            // it, and the other end goes with it.
            cleanupTestCase();
            QSKIP(qPrintable("cannot set up the veth pair: " + error));
        }
    }
    QVERIFY(m_dir.isValid());
}

// The results of ip() are ignored, so a namespace that is already gone does not fail the run.
void TestDiscoveryNetns::cleanupTestCase()
{
    if (!m_querierNs.isEmpty())
        ip({"netns", "del", m_querierNs});
    if (!m_responderNs.isEmpty())
        ip({"netns", "del", m_responderNs});
}

// Plays one whole discovery: writes the services, waits for the responder, takes the port if
// asked, runs the probe to its end, then stops the responder and parses both outputs. The
// responder has to be ready first, or it would miss questions and the counts the tests check would
// be off.
Run TestDiscoveryNetns::discover(const QJsonArray &services, bool holdPort)
{
    Run run;
    const QString config = m_dir.filePath("services.json");
    {
        // The inner block closes the file, which flushes it before the responder reads it.
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return run;
        f.write(QJsonDocument(QJsonObject{{"services", services}}).toJson());
    }

    QProcess responder;
    responder.start("ip", {"netns", "exec", m_responderNs, "node", VIREMO_TESTS_DIR "/cast/discovery/mdns_responder.js",
                           config, responderAddress});
    // A responder that exits early also ends this wait, instead of using up the full 60 seconds.
    if (!responder.waitForStarted(30000) || !waitUntil([&] { return responder.readAllStandardOutput().size() > 0
                                                                     || responder.state() == QProcess::NotRunning; },
                                                       60000))
        return run;
    QByteArray responderOut; // "ready" was read above

    // Something that holds 5353 without address sharing, as a stubborn responder would.
    QProcess holder;
    if (holdPort) {
        // A plain bind, without SO_REUSEADDR or SO_REUSEPORT, keeps other sockets of this
        // namespace off the port. The responder's own 5353 is in the other namespace and is not
        // affected.
        holder.start("ip", {"netns", "exec", m_querierNs, "python3", "-c",
                            "import socket,sys,time\n"
                            "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                            "s.bind(('0.0.0.0',5353))\n"
                            "print('bound',flush=True)\n"
                            "time.sleep(120)\n"});
        holder.waitForStarted(30000);
        // The script prints only after the bind, so the probe cannot start early and get the port
        // for itself.
        waitUntil([&] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }, 30000);
    }

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_LOGGING_RULES", "viremo.cast.debug=true");
    probe.setProcessEnvironment(env);
    probe.start("ip", {"netns", "exec", m_querierNs, CAST_PROBE_PATH, "discover"});
    probe.waitForStarted(30000);
    waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 90000);
    // A killed process does not count as a normal exit, so a probe that hangs past 90 seconds
    // gives exitCode -1 below.
    if (probe.state() != QProcess::NotRunning) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.stderrText = QString::fromUtf8(probe.readAllStandardError());
    // The probe prints one JSON object per line. A blank or broken line parses to an empty object,
    // whose event matches nothing, and is passed over.
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value("event") == "devices")
            run.lists << event.value("devices").toArray();
    }

    // The responder is stopped before its log is read, so the last questions are in the output
    // too.
    responder.terminate();
    responder.waitForFinished(10000);
    responderOut += responder.readAllStandardOutput();
    for (const QByteArray &line : responderOut.split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value("event") == "question")
            run.questions << event;
    }
    if (holdPort) {
        // The script would sleep for 120 seconds, so it is killed rather than waited for.
        holder.kill();
        holder.waitForFinished(5000);
    }
    return run;
}

// Returns the first device with exactly this name, or an empty object, so isEmpty() means not
// found.
static QJsonObject byName(const QJsonArray &devices, const QString &name)
{
    for (const QJsonValue &d : devices)
        if (d.toObject().value("name") == name)
            return d.toObject();
    return {};
}

// One run over eight services, of which six must be listed. The last list shows the outcome, the
// first one the order of arrival, and the responder's log how it was reached.
void TestDiscoveryNetns::findsNamesTxtLateDevicesAndFilters()
{
    QJsonArray services;
    // Named by its instance; records ride along with the PTR answer.
    services << service(cc, "Salon", "cc-salon.local", "10.77.0.11", 8009, {"id=cc-salon", "md=Chromecast"}, true);
    // Named by TXT "fn"; SRV, A and TXT only when asked.
    services << service(cc, "Chromecast-Kitchen-1f2e", "cc-kitchen.local", "10.77.0.12", 8010,
                        {"id=cc-kitchen", "fn=Cocina"}, false);
    // The TXT table: "fn" and an empty "id" count; "=x" and "noequals" are skipped.
    services << service(cc, "Table", "cc-table.local", "10.77.0.13", 8009, {"fn=Living Room", "id=", "=x", "noequals"},
                        false);
    // Answers only the third PTR question.
    services << service(cc, "Late", "cc-late.local", "10.77.0.14", 8009, {"id=cc-late"}, false, 3);
    // Advertises the querier's own address.
    services << service(cc, "Self", "self.local", querierAddress, 8009, {"id=cc-self"}, true);
    // A Chromecast whose model mentions mac stays.
    services << service(cc, "My.TV", "cc-dots.local", "10.77.0.15", 8009, {"id=cc-dots", "model=imac-like"}, true);
    // AirPlay computers are left out, other AirPlay receivers stay.
    services << service(ap, "Portatil", "mbp.local", "10.77.0.20", 7000,
                        {"deviceid=11:22:33:44:55:66", "model=MacBookPro18,3"}, true);
    // Without additionals, so an AirPlay device is also resolved by separate questions.
    services << service(ap, "Sala de estar", "appletv.local", "10.77.0.21", 7000,
                        {"deviceid=AA:BB:CC:DD:EE:FF", "model=AppleTV6,2", "features=0x5A7FFFF7,0x1E"}, false);

    const Run run = discover(services, false);
    QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
    QVERIFY2(!run.lists.isEmpty(), qPrintable(run.stderrText));
    const QJsonArray final = run.lists.last();

    struct Expected { const char *name; const char *id; const char *protocol; const char *address; int port; };
    const Expected expected[] = {
        {"Salon", "cc-salon", "chromecast", "10.77.0.11", 8009},
        {"Cocina", "cc-kitchen", "chromecast", "10.77.0.12", 8010},
        {"Living Room", "", "chromecast", "10.77.0.13", 8009},
        {"Late", "cc-late", "chromecast", "10.77.0.14", 8009},
        {"My.TV", "cc-dots", "chromecast", "10.77.0.15", 8009},
        {"Sala de estar", "AA:BB:CC:DD:EE:FF", "airplay", "10.77.0.21", 7000},
    };
    for (const Expected &e : expected) {
        const QJsonObject d = byName(final, e.name);
        QVERIFY2(!d.isEmpty(), qPrintable(QString("%1 missing from %2\n%3")
                                              .arg(e.name, QString::fromUtf8(QJsonDocument(final).toJson()),
                                                   run.stderrText)));
        // For "Living Room" the expected id is empty: the bare "id=" is taken as it is, and
        // nothing else is put in its place.
        QCOMPARE(d.value("id").toString(), QString(e.id));
        QCOMPARE(d.value("protocol").toString(), QString(e.protocol));
        QCOMPARE(d.value("address").toString(), QString(e.address));
        QCOMPARE(d.value("port").toInt(), e.port);
        // QJsonObject returns its keys sorted, hence the alphabetical list. One extra field in the
        // output fails here.
        QCOMPARE(d.keys(), QStringList({"address", "id", "name", "port", "protocol"}));
    }
    // With all six names found, an equal size rules out duplicates and unexpected devices.
    QCOMPARE(final.size(), int(std::size(expected)));
    QVERIFY(byName(final, "Self").isEmpty());
    QVERIFY(byName(final, "Portatil").isEmpty());

    // The late device appeared only after the others, and only once three PTR questions were asked.
    QVERIFY(byName(run.lists.first(), "Late").isEmpty());
    // Each logged question carries a running count, so the largest one is the total: 1, 2, 3 gives
    // 3.
    int ptrQuestions = 0;
    for (const QJsonObject &q : run.questions)
        if (q.value("type") == "PTR" && q.value("name") == cc)
            ptrQuestions = std::max(ptrQuestions, q.value("count").toInt());
    QCOMPARE(ptrQuestions, 3);
    // Instances already found are not resolved again in later rounds.
    int kitchenSrv = 0;
    for (const QJsonObject &q : run.questions)
        if (q.value("type") == "SRV" && q.value("name").toString().startsWith("Chromecast-Kitchen"))
            ++kitchenSrv;
    // Three PTR rounds but a single SRV question for the kitchen device, which cannot do without
    // one as its SRV record does not ride along.
    QCOMPARE(kitchenSrv, 1);
    // Shared port: questions come from 5353 without the unicast-response bit.
    for (const QJsonObject &q : run.questions) {
        // An empty log cannot slip through this loop, since the PTR check above already needed
        // three questions.
        QCOMPARE(q.value("port").toInt(), 5353);
        QCOMPARE(q.value("qu").toBool(), false);
    }
}

// With 5353 taken, the probe must ask from another port. Multicast answers go to 5353, so it has
// to set the unicast-response bit to hear anything. One service needs follow-up questions and the
// other sends all its records at once, so both ways are tried over unicast.
void TestDiscoveryNetns::fallsBackToUnicastWhenPortIsTaken()
{
    QJsonArray services;
    services << service(cc, "Despacho", "cc-office.local", "10.77.0.31", 8009, {"id=cc-office", "fn=Despacho"}, false);
    services << service(ap, "Dormitorio", "atv-bed.local", "10.77.0.32", 7000, {"deviceid=A1", "model=AppleTV11,1"},
                        true);
    const Run run = discover(services, true);
    QVERIFY2(run.exitCode == 0, qPrintable(run.stderrText));
    QVERIFY2(!run.lists.isEmpty(), qPrintable(run.stderrText));
    const QJsonArray final = run.lists.last();
    QCOMPARE(final.size(), 2);
    QCOMPARE(byName(final, "Despacho").value("address").toString(), QStringLiteral("10.77.0.31"));
    QCOMPARE(byName(final, "Dormitorio").value("port").toInt(), 7000);
    // Without this, an empty log would pass the loop below.
    QVERIFY(!run.questions.isEmpty());
    for (const QJsonObject &q : run.questions) {
        QVERIFY(q.value("port").toInt() != 5353);
        QVERIFY(q.value("qu").toBool());
    }
}

// A main of its own lets isolateUserDirs() run before the application object exists. That object
// must in turn exist before qExec, as the test needs its process id.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestDiscoveryNetns test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_discovery_netns.moc"
