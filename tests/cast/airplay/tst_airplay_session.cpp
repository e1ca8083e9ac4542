// The AirPlay sender against a fake receiver on 127.0.0.1: the exact requests, the errors and
// states after refusals and hostile replies, the states that polling reports (XML and binary
// replies), positions and durations out of range, deadlines on silent receivers, and a load
// that completes after disconnect.
#include "../common/binary_plist_builder.h"
#include "../common/fake_airplay_receiver.h"
#include "../common/task_runner.h"
#include "cast/core/media_proxy.h"
#include "cast/protocols/airplay/airplay_session.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

namespace {

// A version 4 UUID in lower case: the third group starts with 4 and the fourth with 8, 9, a or b.
// The anchors reject anything around it.
const QRegularExpression kUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// Short deadlines let the tests on silent receivers end quickly. The 400 ms values also appear in
// expected messages as "0.4 seconds", so changing them means changing the rows of
// refusalsAndSilence_data().
AirPlayTimeouts quick()
{
    AirPlayTimeouts t;
    t.serverInfo = std::chrono::milliseconds(400);
    t.play = std::chrono::milliseconds(400);
    t.playbackInfo = std::chrono::milliseconds(300);
    t.stop = std::chrono::milliseconds(300);
    t.poll = std::chrono::milliseconds(50);
    return t;
}

// True once the task has ended, whether it succeeded or threw, and false after 30 seconds. Callers
// look at failed() separately, because a finished task is not necessarily a successful one.
bool finish(const std::shared_ptr<TaskOutcome> &outcome) { return waitUntil([&] { return outcome->done; }, 30000); }

} // namespace

// Each session test makes its own receiver, connects, loads a clip, then changes the receiver's
// replies in mid-session and waits for the effect in the session's state or in the receiver's
// request log. The receiver is declared before the session, so it outlives it. The clip and the
// origin server that offers it are made once in initTestCase() and shared by the tests that load
// media.
class TstAirPlaySession : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    // Its route reads the clip out of m_media when a request comes in. Being declared later, the
    // server is destroyed before the directory is removed.
    LoopbackHttpServer m_origin;

    // The name "Salon TV" appears in the expected pairing message. A test that needs other
    // deadlines calls setTimeouts() again before it connects.
    std::unique_ptr<AirPlaySession> session(FakeAirPlayReceiver &receiver)
    {
        auto s = std::make_unique<AirPlaySession>(
            CastDevice("ap-1", "Salon TV", CastProtocol::airplay, QHostAddress("127.0.0.1"), receiver.port()));
        s->setTimeouts(quick());
        return s;
    }

    // The order of the conditions matters: the outcome is examined only once the task is done, and
    // the state only after a connect without error.
    bool connected(AirPlaySession &s)
    {
        auto c = TaskRunner::start(s.connect());
        return finish(c) && !c->failed() && s.state() == SessionState::connected;
    }

private slots:
    void initTestCase()
    {
        QProcess ffmpeg;
        // One generated picture and one generated tone give the clip exactly two streams, H.264
        // video first and AAC audio second. requestsAndPlayback() relies on that count and order.
        ffmpeg.start("ffmpeg", {"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                                "-f", "lavfi", "-i", "sine=sample_rate=48000", "-t", "2", "-c:v", "libx264", "-preset",
                                "ultrafast", "-c:a", "aac", "-f", "mpegts", m_media.filePath("clip.ts")});
        QVERIFY(ffmpeg.waitForFinished(120000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        m_origin.route("/clip.ts", [this](const LoopbackRequest &r) {
            LoopbackResponse a = LoopbackResponse::file(m_media.path(), "clip.ts", r);
            return a;
        });
    }

    void requestsAndPlayback()
    {
        FakeAirPlayReceiver receiver;
        auto s = session(receiver);
        QVERIFY(connected(*s));
        // value(0) gives an empty request when none arrived, so a missing request shows as a
        // failed comparison and not as an index out of range.
        const LoopbackRequest info = receiver.http().requestsTo("/server-info").value(0);
        QCOMPARE(info.method, QByteArray("GET"));
        QCOMPARE(info.headers.value("user-agent"), QByteArray("MediaControl/1.0"));
        // The id is kept because /play has to carry the same one as /server-info.
        const QString id = QString::fromLatin1(info.headers.value("x-apple-session-id"));
        QVERIFY2(kUuid.match(id).hasMatch(), qPrintable(id));

        auto load = TaskRunner::start(s->loadMedia(CastMedia(m_origin.url("/clip.ts").toString(), CastMediaType::mpegTs)));
        QVERIFY(finish(load));
        QVERIFY2(!load->failed(), qPrintable(load->errorText()));
        const LoopbackRequest play = receiver.http().requestsTo("/play").value(0);
        QCOMPARE(play.method, QByteArray("POST"));
        QCOMPARE(play.headers.value("content-type"), QByteArray("text/parameters"));
        QCOMPARE(play.headers.value("x-apple-session-id"), id.toLatin1());
        QCOMPARE(play.headers.value("user-agent"), QByteArray("MediaControl/1.0"));
        // The transport stream is offered as it is, through a stream route of the session's proxy.
        const QString proxied = *s->proxy().baseUrl() + "/stream/";
        // The whole body has to match: one line for the address and one for the start position,
        // each ended by a newline. The proxy address is escaped because its dots would otherwise
        // match any character. The last part of the path is a 16-character name that differs
        // between runs, so only its form is checked.
        QVERIFY2(QRegularExpression("^Content-Location: " + QRegularExpression::escape(proxied)
                                    + "[a-z0-9]{16}\nStart-Position: 0\\.0\n$")
                     .match(QString::fromUtf8(play.body))
                     .hasMatch(),
                 play.body.constData());

        // The receiver's own reading of that address finds both streams.
        QVERIFY(waitUntil([&] { return receiver.probeExitCode != -100; }, 60000));
        // The wait above treats -100 as "not probed yet". Any other value means the probe has
        // ended, and 0 that it could read the proxied address.
        QCOMPARE(receiver.probeExitCode, 0);
        const QJsonArray streams = QJsonDocument::fromJson(receiver.probeOutput).object().value("streams").toArray();
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[0].toObject().value("codec_name").toString(), QStringLiteral("h264"));

        auto stop = TaskRunner::start(s->disconnect());
        QVERIFY(finish(stop));
        QCOMPARE(s->state(), SessionState::disconnected);
        // Disconnecting sends one /stop and also shuts the proxy down, so the address handed to
        // the receiver stops working with the session.
        QCOMPARE(receiver.http().requestsTo("/stop").size(), 1);
        QVERIFY(!s->proxy().isRunning());
    }

    void pollingReportsStates_data()
    {
        QTest::addColumn<FakeAirPlayReceiver::Format>("format");
        QTest::newRow("xml") << FakeAirPlayReceiver::Format::xml;
        QTest::newRow("binary") << FakeAirPlayReceiver::Format::binary;
    }

    // One loaded session is led through its states by changing the receiver's reply between polls.
    // Not ready gives buffering even though the rate is 1; ready with rate 0 gives paused; ready
    // with rate 1 gives playing. Both reply formats have to give the same result.
    void pollingReportsStates()
    {
        QFETCH(FakeAirPlayReceiver::Format, format);
        FakeAirPlayReceiver receiver;
        receiver.format = format;
        receiver.playbackInfo = {{"readyToPlay", false}, {"rate", 1.0}};
        auto s = session(receiver);
        QList<qint64> positions, durations;
        // Connected before the session connects, so the lists hold what was reported from the
        // first poll on.
        QObject::connect(s.get(), &CastSession::positionChanged, [&](qint64 ms) { positions << ms; });
        QObject::connect(s.get(), &CastSession::durationChanged, [&](qint64 ms) { durations << ms; });
        QVERIFY(connected(*s));
        auto load = TaskRunner::start(s->loadMedia(CastMedia(m_origin.url("/clip.ts").toString(), CastMediaType::mp4)));
        QVERIFY(finish(load));
        QVERIFY(waitUntil([&] { return s->state() == SessionState::buffering; }));

        // 1.2345 seconds are 1234.5 ms and have to come out as 1235, which shows that the position
        // is rounded and not cut off.
        receiver.playbackInfo = {{"readyToPlay", true}, {"rate", 0.0}, {"position", 1.2345}, {"duration", 10.0}};
        QVERIFY(waitUntil([&] { return s->state() == SessionState::paused; }));
        receiver.playbackInfo = {{"readyToPlay", true}, {"rate", 1.0}, {"position", 2.0005}, {"duration", 10.0},
                                 {"playbackBufferEmpty", false}, {"playbackLikelyToKeepUp", true},
                                 {"loadedTimeRanges", QVariantList{QVariantMap{{"start", 0.0}, {"duration", 4.0}}}}};
        QVERIFY(waitUntil([&] { return s->state() == SessionState::playing; }));
        // 2.0005 seconds are 2000.5 ms, rounded up to 2001. The lists are searched and not
        // compared whole, since the number of polls that fall between two changes depends on
        // timing.
        QVERIFY(waitUntil([&] { return positions.contains(2001); }));
        QVERIFY(positions.contains(1235));
        QVERIFY(durations.contains(10000));
        receiver.playbackInfo.insert("rate", -1.0); // changes nothing
        // Waiting for at least three more requests makes sure that replies with the new rate have
        // been handled before the state is checked. Looking at once would pass even if the rate
        // did have an effect.
        const int polls = receiver.http().requestsTo("/playback-info").size();
        QVERIFY(waitUntil([&] { return receiver.http().requestsTo("/playback-info").size() > polls + 2; }));
        QCOMPARE(s->state(), SessionState::playing);
        finish(TaskRunner::start(s->disconnect()));
    }

    // A status of -1 makes the receiver take the request and never answer. Rows on /server-info
    // fail while connecting and leave the session disconnected; rows on /play fail during the load
    // and leave it idle, still connected to the receiver.
    void refusalsAndSilence_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<SessionState>("state");
        QTest::newRow("server-info 403") << QByteArray("/server-info") << 403
                                         << "CastException: AirPlay device \"Salon TV\" requires pairing. Call pairSetup(pin) first."
                                         << SessionState::disconnected;
        QTest::newRow("server-info 500") << QByteArray("/server-info") << 500
                                         << "AirPlayClientException: AirPlay server-info failed with status 500"
                                         << SessionState::disconnected;
        // The redirect itself is the failure: its status, 302, is reported like that of any other
        // refusal.
        QTest::newRow("server-info redirect not followed")
            << QByteArray("/server-info") << 302 << "AirPlayClientException: AirPlay server-info failed with status 302"
            << SessionState::disconnected;
        QTest::newRow("server-info silent") << QByteArray("/server-info") << -1
                                            << "TimeoutException: AirPlay server-info timed out after 0.4 seconds"
                                            << SessionState::disconnected;
        QTest::newRow("play 500") << QByteArray("/play") << 500 << "AirPlayClientException: AirPlay play failed with status 500"
                                  << SessionState::idle;
        QTest::newRow("play silent") << QByteArray("/play") << -1 << "TimeoutException: AirPlay play timed out after 0.4 seconds"
                                     << SessionState::idle;
    }

    // Connects in every row, and loads as well when the row is about /play. "failed" then points
    // to whichever task was expected to fail, so the checks after the branch serve both kinds of
    // row.
    void refusalsAndSilence()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(SessionState, state);
        FakeAirPlayReceiver receiver;
        receiver.scripted.insert(path, status);
        auto s = session(receiver);
        auto c = TaskRunner::start(s->connect());
        QVERIFY(finish(c));
        std::shared_ptr<TaskOutcome> failed = c;
        if (path == "/play") {
            QVERIFY(!c->failed());
            failed = TaskRunner::start(s->loadMedia(CastMedia(m_origin.url("/clip.ts").toString(), CastMediaType::mp4)));
            QVERIFY(finish(failed));
        } else {
            // A connect that failed leaves no client behind.
            QVERIFY(!s->client());
        }
        QVERIFY(failed->failed());
        QCOMPARE(failed->errorText(), error);
        QCOMPARE(s->state(), state);
        // The pairing error needs its own type so that a caller can tell it from other failures;
        // the message alone begins with the general "CastException".
        if (status == 403)
            QVERIFY(failed->errorIs<NeedsPairingException>());
        // Disconnecting has to work from idle and also when the session is already disconnected.
        finish(TaskRunner::start(s->disconnect()));
        QCOMPARE(s->state(), SessionState::disconnected);
    }

    // These lists are well formed at first sight but would exhaust the stack or the memory of a
    // careless reader. The reader's own message has to reach the caller of connect() behind a
    // prefix that names the request.
    void hostileRepliesFailClearly_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("nested 30,000 deep") << HostilePlists::deepNesting(30000)
                                            << "binary property list is nested deeper than 64 levels";
        QTest::newRow("2^30 shared values") << HostilePlists::referenceBomb(30)
                                            << "binary property list expands to more than 1048576 values";
        QTest::newRow("a shared chain") << HostilePlists::sharedChain(5000)
                                        << "binary property list is nested deeper than 64 levels";
        QTest::newRow("a cycle") << HostilePlists::cycle() << "binary property list refers to itself";
    }

    void hostileRepliesFailClearly()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        FakeAirPlayReceiver receiver;
        receiver.rawReplies.insert("/server-info", reply);
        auto s = session(receiver);
        auto c = TaskRunner::start(s->connect());
        QVERIFY(finish(c));
        QVERIFY(c->failed());
        QCOMPARE(c->errorText(), "CastException: AirPlay server-info reply unreadable: " + error);
        // An unreadable reply must not be mistaken for a request to pair.
        QVERIFY(!c->errorIs<NeedsPairingException>());
        QCOMPARE(s->state(), SessionState::disconnected);

        // While playing, such a reply is one failed poll: the next good one is read.
        receiver.rawReplies.clear();
        // The same session is used again, which shows that a failed connect does not prevent a
        // later one.
        QVERIFY(connected(*s));
        QVERIFY(finish(TaskRunner::start(s->loadMedia(CastMedia(m_origin.url("/clip.ts").toString(), CastMediaType::mp4)))));
        receiver.rawReplies.insert("/playback-info", reply);
        // Counted after the bad reply is in place, so the further requests waited for are answered
        // with it. That there are further requests at all proves that polling survived.
        const int polls = receiver.http().requestsTo("/playback-info").size();
        QVERIFY(waitUntil([&] { return receiver.http().requestsTo("/playback-info").size() > polls + 2; }));
        receiver.rawReplies.clear();
        receiver.playbackInfo = {{"readyToPlay", true}, {"rate", 1.0}};
        QVERIFY(waitUntil([&] { return s->state() == SessionState::playing; }));
        finish(TaskRunner::start(s->disconnect()));
    }

    // A "/playback-info" reply over the client's cap (18 MB under 1 MiB, a valid binary list that
    // would say "playing") is one failed poll: it is never read, it ends as soon as the cap is
    // passed, and polling goes on to read the next good reply.
    void overCapPollFailsAndPollingGoesOn()
    {
        // The deadline is raised from 300 ms to a minute so that only the size cap can end these
        // polls. With the short deadline a timeout would look the same from outside.
        FakeAirPlayReceiver receiver;
        auto s = session(receiver);
        AirPlayTimeouts t = quick();
        t.playbackInfo = std::chrono::milliseconds(60000); // a poll that waited for it would stop the test
        s->setTimeouts(t);
        QList<qint64> positions;
        QObject::connect(s.get(), &CastSession::positionChanged, [&](qint64 ms) { positions << ms; });
        QVERIFY(connected(*s));
        QVERIFY(finish(TaskRunner::start(s->loadMedia(CastMedia(m_origin.url("/clip.ts").toString(), CastMediaType::mp4)))));
        QVERIFY(waitUntil([&] { return s->state() == SessionState::buffering; }));

        // The list would read as "playing" at 42 seconds if it were accepted. That gives the test
        // two marks to look for afterwards: the state playing and the position 42000.
        const QVariantMap huge{{"readyToPlay", true}, {"rate", 1.0}, {"position", 42.0}, {"duration", 100.0},
                               {"padding", QString(18 * 1000 * 1000, QLatin1Char('p'))}};
        receiver.rawReplies.insert("/playback-info", FakeAirPlayReceiver::encode(huge, FakeAirPlayReceiver::Format::binary));
        // The padding is plain ASCII, one byte for each character, so the encoded list has to be
        // larger than 18,000,000 bytes. This confirms that the reply really is too big before the
        // test relies on it.
        QVERIFY(receiver.rawReplies.value("/playback-info").size() > 18 * 1000 * 1000);
        const int polls = receiver.http().requestsTo("/playback-info").size();
        // A poll is sent only once the one before it has ended: two over-cap replies have been dealt with.
        QVERIFY(waitUntil([&] { return receiver.http().requestsTo("/playback-info").size() > polls + 2; }, 30000));
        // The session keeps the state from before the oversized replies, and nothing of their
        // content got through.
        QCOMPARE(s->state(), SessionState::buffering);
        QVERIFY(!positions.contains(42000));

        // The raw reply has to be removed, or it would go on hiding playbackInfo.
        receiver.rawReplies.clear();
        receiver.playbackInfo = {{"readyToPlay", true}, {"rate", 1.0}, {"position", 7.0}};
        QVERIFY(waitUntil([&] { return s->state() == SessionState::playing; }, 30000));
        QVERIFY(positions.contains(7000));
        finish(TaskRunner::start(s->disconnect()));
    }

    // The session turns seconds into whole milliseconds and clamps them to 9000000000000000 either
    // way. The clamp has to come before the conversion, because converting a double that does not
    // fit into a 64-bit integer is undefined in C++. Infinities and NaN have no sensible limit and
    // are dropped. No row expects a real -1 ms, so -1 is free to mark "not reported".
    void positionsOutOfRange_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("ms"); // -1: not reported (unknown)
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("ordinary, rounded half away from zero") << 2.0005 << qint64(2001);
        QTest::newRow("negative") << -1.5 << qint64(-1500);
        QTest::newRow("1e300 clamped") << 1e300 << qint64(9000000000000000);
        QTest::newRow("largest double clamped") << std::numeric_limits<double>::max() << qint64(9000000000000000);
        QTest::newRow("-1e300 clamped") << -1e300 << qint64(-9000000000000000);
        QTest::newRow("infinity unknown") << inf << qint64(-1);
        QTest::newRow("minus infinity unknown") << -inf << qint64(-1);
        QTest::newRow("not a number unknown") << std::numeric_limits<double>::quiet_NaN() << qint64(-1);
    }

    // Hands the values straight to the session, which is never connected, so no receiver is needed
    // and the port number does not matter.
    void positionsOutOfRange()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, ms);
        AirPlaySession s(CastDevice("ap-1", "Salon TV", CastProtocol::airplay, QHostAddress("127.0.0.1"), 7000));
        QList<qint64> positions, durations;
        QObject::connect(&s, &CastSession::positionChanged, [&](qint64 v) { positions << v; });
        QObject::connect(&s, &CastSession::durationChanged, [&](qint64 v) { durations << v; });
        PlaybackInfo info;
        info.position = seconds;
        info.duration = seconds;
        s._updateFromPlaybackInfo(info);
        info.position = info.duration = 1.0; // a known value after it, to wait for
        s._updateFromPlaybackInfo(info);
        QVERIFY(waitUntil([&] { return positions.contains(1000) && durations.contains(1000); }));
        // For 1e300 the lists have to be 9000000000000000 and then 1000; for infinity just 1000.
        // Comparing whole lists also catches a value reported twice.
        const QList<qint64> expected = ms == -1 ? QList<qint64>{1000} : QList<qint64>{ms, 1000};
        QCOMPARE(positions, expected);
        QCOMPARE(durations, expected);
    }

    void stalledPollTimesOutAndPollingGoesOn()
    {
        FakeAirPlayReceiver receiver;
        // The receiver takes each poll and never answers, so a poll ends only by its 300 ms
        // deadline. A third request therefore proves that two polls have already timed out.
        receiver.scripted.insert("/playback-info", -1);
        auto s = session(receiver);
        QVERIFY(connected(*s));
        QVERIFY(finish(TaskRunner::start(s->loadMedia(CastMedia(m_origin.url("/clip.ts").toString(), CastMediaType::mp4)))));
        // Each silent poll ends at its deadline and the next one is sent.
        QVERIFY(waitUntil([&] { return receiver.http().requestsTo("/playback-info").size() >= 3; }, 20000));
        // A poll that is still waiting stays unanswered and runs into its deadline; the one after
        // it gets the good reply.
        receiver.scripted.remove("/playback-info");
        receiver.playbackInfo = {{"readyToPlay", true}, {"rate", 1.0}};
        QVERIFY(waitUntil([&] { return s->state() == SessionState::playing; }, 20000));
        // A silent stop does not hold up disconnect.
        receiver.scripted.insert("/stop", -1);
        auto d = TaskRunner::start(s->disconnect());
        QVERIFY(finish(d));
        // The unanswered /stop ends at its own deadline, and disconnect() does not pass that on as
        // an error.
        QVERIFY(!d->failed());
        QCOMPARE(s->state(), SessionState::disconnected);
    }

    void loadEndingAfterDisconnectTouchesNothing()
    {
        FakeAirPlayReceiver receiver;
        receiver.scripted.insert("/play", -1);
        auto s = session(receiver);
        QVERIFY(connected(*s));
        auto load = TaskRunner::start(s->loadMedia(CastMedia(m_origin.url("/clip.ts").toString(), CastMediaType::mp4)));
        // Waits until the request has reached the receiver, so that the disconnect falls in the
        // middle of the load and not before it.
        QVERIFY(waitUntil([&] { return receiver.http().requestsTo("/play").size() == 1; }));
        QList<SessionState> after;
        auto d = TaskRunner::start(s->disconnect());
        QVERIFY(finish(d));
        // Connected only after the disconnect has finished, so its own state changes are not
        // recorded. Whatever arrives from here on could come only from the late end of the load.
        QObject::connect(s.get(), &CastSession::stateChanged, [&](SessionState st) { after << st; });
        QVERIFY(finish(load)); // the play deadline passes after the disconnect
        QTest::qWait(300);     // a poll timer would have fired by now
        QCOMPARE(after, QList<SessionState>());
        QCOMPARE(s->state(), SessionState::disconnected);
        // The late load must not start polling on a session that is already closed. The 300 ms
        // wait before this covers six poll intervals of 50 ms.
        QCOMPARE(receiver.http().requestsTo("/playback-info").size(), 0);
    }

    // Uses the client without a session. A stop still carries the id of the playback it ends, and
    // the id is replaced afterwards, so the first request has to show the old value and the second
    // a different one.
    void eachStopTakesANewSessionId()
    {
        FakeAirPlayReceiver receiver;
        AirPlayClient client("127.0.0.1", receiver.port(), quick());
        const QString first = client.sessionId();
        QVERIFY(kUuid.match(first).hasMatch());
        QVERIFY(finish(TaskRunner::start(client.stop())));
        QVERIFY(client.sessionId() != first);
        QVERIFY(finish(TaskRunner::start(client.stop())));
        const QList<LoopbackRequest> stops = receiver.http().requestsTo("/stop");
        QCOMPARE(stops.size(), 2);
        QCOMPARE(stops[0].headers.value("x-apple-session-id"), first.toLatin1());
        QVERIFY(stops[0].headers.value("x-apple-session-id") != stops[1].headers.value("x-apple-session-id"));
        QCOMPARE(stops[0].method, QByteArray("POST"));
        QCOMPARE(stops[0].body, QByteArray());
    }
};

// Runs with a core application and no GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TstAirPlaySession)
#include "tst_airplay_session.moc"
