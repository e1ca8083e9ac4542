// "cast-probe session" run as a program against the fake receiver: its JSON event lines and exit codes.
#include "../common/fake_receiver.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {
// What one probe run left behind. The two lists grow together, one entry for each non-empty output
// line, so an index found in events also finds the raw text in lines. A line that is not a JSON
// object gives an empty object and still takes its place.
struct ProbeRun
{
    // Stays -1 when the probe does not start and is set to -1 when it crashes, so neither can pass
    // for the 0, 1 or 2 the tests expect.
    int exitCode = -1;
    QList<QJsonObject> events;
    QStringList lines;
};

// Puts "session" before the given arguments, lets the probe run, then splits its whole standard
// output at once. Standard error is not collected.
ProbeRun runProbe(const QStringList &args)
{
    QProcess probe;
    probe.start(QStringLiteral(CAST_PROBE_PATH), QStringList{"session"} + args);
    ProbeRun run;
    if (!probe.waitForStarted(20000))
        return run;
    // Our event loop keeps the fake receiver's output flowing meanwhile.
    waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 120000);
    // Output that ends in a newline splits into a last empty piece, which is skipped.
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        run.lines << QString::fromUtf8(line);
        run.events << QJsonDocument::fromJson(line).object();
    }
    // After a crash exitCode() has no meaning, so it is read only for a normal exit.
    run.exitCode = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    return run;
}

// Keeps order and repeats, so a test can compare the exact path of states.
QStringList statesOf(const ProbeRun &run)
{
    QStringList states;
    for (const QJsonObject &e : run.events)
        if (e.value("event") == "state")
            states << e.value("state").toString();
    return states;
}
} // namespace

// The tests pin the exit codes: 0 after a full run, 1 when connecting or loading fails, 2 when the
// arguments are refused.
class TstCastProbeSession : public QObject
{
    Q_OBJECT
private slots:
    void connectsLoadsHoldsAndDisconnects()
    {
        FakeReceiver receiver;
        QCOMPARE(receiver.start({"--auto-launch", "--auto-play"}), QString());
        const ProbeRun run = runProbe({"--host", "127.0.0.1", "--port", QString::number(receiver.port()), "--url",
                                       "http://127.0.0.1:9/film.mp4", "--type", "mp4", "--title", "Film", "--hold", "2"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(statesOf(run), QStringList({"connecting", "connected", "loading", "playing", "disconnected"}));
        // Raw text is compared here, which pins member order and number format as well as the
        // values.
        QVERIFY(run.lines.contains(R"({"event":"volume","level":0.5})"));
        QVERIFY(run.lines.contains(R"({"event":"position","ms":1250})"));
        QVERIFY(run.lines.contains(R"({"event":"duration","ms":10000})"));
        // Polling during the hold brings later positions.
        QVERIFY(run.lines.contains(R"({"event":"position","ms":2250})"));
        // Shows how the arguments reach the receiver: "mp4" has become "video/mp4", and the title
        // sits inside the metadata.
        const QJsonObject load = FakeReceiver::payload(receiver.waitForMessage("urn:x-cast:com.google.cast.media", "LOAD"));
        QCOMPARE(load.value("media").toObject().value("metadata").toObject().value("title").toString(), QString("Film"));
        QCOMPARE(load.value("media").toObject().value("contentType").toString(), QString("video/mp4"));
    }

    void connectFailure()
    {
        const QString port = QString::number(refusedLoopbackPort());
        const ProbeRun run = runProbe({"--host", "127.0.0.1", "--port", port, "--url", "http://127.0.0.1:9/a.m3u8",
                                       "--type", "hls"});
        QCOMPARE(run.exitCode, 1);
        // The distance from the start serves as an index into both lists. With no error event it
        // equals events.size(), which the next check catches before at() is called.
        const qsizetype at = std::find_if(run.events.cbegin(), run.events.cend(),
                                          [](const QJsonObject &e) { return e.value("event") == "error"; })
                             - run.events.cbegin();
        QVERIFY(at < run.events.size());
        const QJsonObject error = run.events.at(at);
        QCOMPARE(error.value("stage").toString(), QString("connect"));
        QVERIFY(!error.value("message").toString().isEmpty());
        // QJsonObject sorts its keys, so only the raw line can show that "event" comes first. The
        // message text itself is left open.
        const QString prefix = QStringLiteral("{\"event\":\"error\",\"stage\":\"connect\",\"message\":\"");
        QVERIFY(run.lines.at(at).startsWith(prefix));
        QCOMPARE(statesOf(run), QStringList({"connecting", "disconnected"}));
    }

    void loadFailure()
    {
        FakeReceiver receiver;
        QCOMPARE(receiver.start({"--auto-launch", "--fail-load"}), QString());
        const ProbeRun run = runProbe({"--host", "127.0.0.1", "--port", QString::number(receiver.port()), "--url",
                                       "http://127.0.0.1:9/a.mkv", "--type", "mkv"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.lines.contains(
            R"({"event":"error","stage":"load","message":"Receiver returned LOAD_FAILED [reason=INVALID_PARAMS]"})"));
        // Only the end of the path is fixed: a failed load must still finish in "disconnected".
        QCOMPARE(statesOf(run).last(), QString("disconnected"));
        // Exit code 1 must not cut the goodbye short: the receiver still gets its CLOSE.
        QVERIFY(!receiver.waitForMessage("urn:x-cast:com.google.cast.tp.connection", "CLOSE").isEmpty());
    }

    void badArguments()
    {
        // No receiver runs here. The first call has a type that is not accepted, the second has no
        // --host, and both must give 2, not the 1 of a failed connect.
        QCOMPARE(runProbe({"--host", "127.0.0.1", "--port", "8009", "--url", "http://x/", "--type", "avi"}).exitCode, 2);
        QCOMPARE(runProbe({"--port", "8009", "--url", "http://x/", "--type", "mp4"}).exitCode, 2);
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstCastProbeSession t;
    // qExec returns the number of failed tests, so 0 means that none failed.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cast_probe_session.moc"
