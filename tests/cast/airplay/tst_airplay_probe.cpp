// "cast-probe session --protocol airplay" run as a program against the fake AirPlay receiver.
#include "../common/fake_airplay_receiver.h"
#include "test_helpers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Runs the cast-probe program as a child process against a fake receiver and checks its exit code
// and the JSON lines it prints. Each data row sets the status the receiver gives to /server-info
// and lists the exit code, the states in order and one line that must appear. Output is read only
// after the process has ended, so the lines are complete.
class TstAirPlayProbe : public QObject
{
    Q_OBJECT
private slots:
    void drivesAnAirPlaySession_data()
    {
        QTest::addColumn<int>("serverInfoStatus");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("plays") << 200 << 0 << QStringList{"connecting", "connected", "loading", "playing", "disconnected"}
                               << "{\"event\":\"state\",\"state\":\"disconnected\"}";
        // A 403 ends the session before "connected", and the program reports it with exit code 1.
        QTest::newRow("needs pairing") << 403 << 1 << QStringList{"connecting", "disconnected"}
                                       << "{\"event\":\"error\",\"stage\":\"connect\",\"message\":\"AirPlay device \\\"127.0.0.1\\\" requires pairing. Call pairSetup(pin) first.\"}";
    }

    void drivesAnAirPlaySession()
    {
        QFETCH(int, serverInfoStatus);
        QFETCH(int, exitCode);
        QFETCH(QStringList, states);
        QFETCH(QString, lastLine);
        FakeAirPlayReceiver receiver;
        receiver.scripted.insert("/server-info", serverInfoStatus);
        receiver.playbackInfo = {{"readyToPlay", true}, {"rate", 1.0}, {"position", 0.5}, {"duration", 30.0}};
        QProcess probe;
        probe.start(QStringLiteral(CAST_PROBE_PATH),
                    {"session", "--protocol", "airplay", "--host", "127.0.0.1", "--port", QString::number(receiver.port()),
                     "--url", "http://127.0.0.1:9/film.mp4", "--type", "mp4", "--hold", "2"});
        QVERIFY(probe.waitForStarted(20000));
        QVERIFY(waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 120000));
        QStringList lines, seen;
        for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                continue;
            lines << QString::fromUtf8(line);
            const QJsonObject e = QJsonDocument::fromJson(line).object();
            // Other events are left out, so the states can be compared as one exact sequence. The
            // expected line need only be somewhere in the output, because the error may come
            // before the final state.
            if (e.value("event") == "state")
                seen << e.value("state").toString();
        }
        QCOMPARE(probe.exitCode(), exitCode);
        QCOMPARE(seen, states);
        QVERIFY2(lines.contains(lastLine), qPrintable(lines.join("\n")));
        if (exitCode == 0) {
            // The receiver reports seconds: 0.5 becomes 500 ms and 30.0 becomes 30000 ms. An
            // ordinary end sends exactly one /stop.
            QVERIFY(lines.contains("{\"event\":\"position\",\"ms\":500}"));
            QVERIFY(lines.contains("{\"event\":\"duration\",\"ms\":30000}"));
            QCOMPARE(receiver.http().requestsTo("/stop").size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(TstAirPlayProbe)
#include "tst_airplay_probe.moc"
