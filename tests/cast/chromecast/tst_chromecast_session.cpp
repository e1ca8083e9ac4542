// The Chromecast session against a fake receiver (npm castv2 Server over TLS on 127.0.0.1),
// loading media served by a local HTTP server through the session's own media proxy.
#include "../common/fake_receiver.h"
#include "../common/task_runner.h"
#include "cast/core/cast_exception.h"
#include "cast/protocols/chromecast/cast_namespaces.h"
#include "cast/protocols/chromecast/chromecast_session.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace std::chrono_literals;
namespace NS = CastNamespaces;

namespace {
// The transport id the session is expected to take from the launch report. Media messages go to it
// and are sent from it, while messages for the platform go to "receiver-0".
const QString kTransport = QStringLiteral("transport-1");

// Builds a report with a single status entry. Times are in seconds, whereas the session's signals
// carry milliseconds. A duration adds a "media" object and a non-empty idle reason adds
// "idleReason"; without them the members are left out altogether, so tests can send reports as
// sparse as they need.
QJsonObject mediaStatus(qint64 id, const QString &state, double currentTime = 0, std::optional<double> duration = {},
                        const QString &idleReason = {})
{
    QJsonObject entry{{"mediaSessionId", id}, {"playerState", state}, {"currentTime", currentTime}};
    if (duration)
        entry.insert("media", QJsonObject{{"duration", *duration}});
    if (!idleReason.isEmpty())
        entry.insert("idleReason", idleReason);
    return QJsonObject{{"type", "MEDIA_STATUS"}, {"status", QJsonArray{entry}}};
}

CastDevice deviceAt(quint16 port)
{
    return CastDevice("fake-id", "Fake TV", CastProtocol::chromecast, QHostAddress("127.0.0.1"), port);
}

// Short limits that keep the tests quick. Heartbeat and poll come several times a second, so a
// test can see them run and see them stop, and the 3 s limits lie well below the waits in the
// tests, so a stuck step ends with the session's own error first.
ChromecastTimeouts quickTimeouts()
{
    ChromecastTimeouts t;
    t.connect = 3000ms;
    t.load = 3000ms;
    t.heartbeat = 200ms;
    t.poll = 150ms;
    t.disconnect = 3000ms;
    return t;
}
} // namespace

// Most tests follow one pattern: connectRig() brings a session up, startLoad() sends a LOAD and
// leaves its task waiting, and the test then plays the receiver's part by sending reports with
// rig.receiver.send(). Since those cross a real connection, results are awaited with waitUntil()
// or QTRY checks. Receiver and session are built anew in each test that needs them; the upstream
// server and its movie body are shared and set up once in initTestCase().
class TstChromecastSession : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_upstream;
    // Read by the "/movie.mp4" handler at each request, and the measure for the byte count that
    // arrives through the proxy.
    QByteArray m_mediaBody;

    // A connected session with an auto-launching receiver.
    struct Rig
    {
        // Declared before the session, so it is destroyed after it and the session never outlives
        // its peer. The session is a pointer because it can be made only once the receiver has
        // started and its port is known.
        FakeReceiver receiver;
        std::unique_ptr<ChromecastSession> session;
    };
    // Reports failure by return value, since QVERIFY contains a plain "return" and does not
    // compile in a function that returns bool. Callers wrap the call in QVERIFY, and the warning
    // tells which step failed.
    bool connectRig(Rig &rig, const QStringList &receiverArgs = {"--auto-launch"})
    {
        const QString err = rig.receiver.start(receiverArgs);
        if (!err.isEmpty()) {
            qWarning() << err;
            return false;
        }
        rig.session = std::make_unique<ChromecastSession>(deviceAt(rig.receiver.port()));
        // Set before connect(), so that the connect limit and the heartbeat are already the short
        // ones.
        rig.session->setTimeouts(quickTimeouts());
        auto c = TaskRunner::start(rig.session->connect());
        if (!waitUntil([&] { return c->done; }, 30000) || c->failed()) {
            qWarning() << "connect:" << c->errorText();
            return false;
        }
        return true;
    }
    // Starts a load and waits for the LOAD message it sends; returns the payload.
    QJsonObject startLoad(Rig &rig, const CastMedia &media, std::shared_ptr<TaskOutcome> &outcome)
    {
        // Counted before the load starts, so that a further load on the same rig waits for its own
        // message: with one LOAD already seen, before is 1 and the wait is for the second.
        const int before = int(rig.receiver.messages(NS::media, "LOAD").size());
        outcome = TaskRunner::start(rig.session->loadMedia(media));
        return waitLoad(rig, before + 1);
    }
    // Waits for the n-th LOAD of the connection; returns its payload.
    QJsonObject waitLoad(Rig &rig, int n)
    {
        return FakeReceiver::payload(rig.receiver.waitForMessage(NS::media, "LOAD", n));
    }
    // A failed check in here returns only to the caller, which carries on, but QtTest still counts
    // the test as failed. The 20 s wait leaves room for the session's own 3 s disconnect limit.
    void disconnectRig(Rig &rig)
    {
        auto d = TaskRunner::start(rig.session->disconnect());
        QVERIFY(waitUntil([&] { return d->done; }, 20000));
        QVERIFY(!d->failed());
    }

private slots:
    // QtTest runs this once before the first test.
    void initTestCase()
    {
        m_mediaBody = QByteArray(300000, 'm');
        // Puts a letter at each 997th byte so the body is not one repeated character: index 0 gets
        // 'a', index 997 gets 'j' because 997 % 26 is 9.
        for (int i = 0; i < m_mediaBody.size(); i += 997)
            m_mediaBody[i] = char('a' + i % 26);
        m_upstream.route("/movie.mp4", [this](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "video/mp4"}}, m_mediaBody};
        });
        // The segment is named by a relative address, so the proxy has to resolve it against the
        // playlist's own address when it rewrites the text.
        m_upstream.route("/live/index.m3u8", [](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "application/vnd.apple.mpegurl"}},
                                 "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\nseg1.ts\n#EXT-X-ENDLIST\n"};
        });
        QVERIFY(m_upstream.isListening());
    }

    // Follows one session from connect to disconnect. The stages build on each other: request ids,
    // the media session id and the proxy address found in one are used in the next.
    void connectLaunchLoadPlayDisconnect()
    {
        Rig rig;
        QVERIFY(connectRig(rig));
        ChromecastSession &s = *rig.session;
        QCOMPARE(s.state(), SessionState::connected);
        QCOMPARE(s.transportId(), std::optional<QString>(kTransport));

        // CONNECT to the platform, LAUNCH of the default media receiver, CONNECT to the app.
        rig.receiver.waitForMessage(NS::connection, "CONNECT", 2);
        const auto connects = rig.receiver.messages(NS::connection, "CONNECT");
        QCOMPARE(connects.size(), 2);
        QCOMPARE(connects[0].value("destination").toString(), QString("receiver-0"));
        QCOMPARE(connects[0].value("source").toString(), QString("sender-0"));
        QCOMPARE(connects[0].value("data").toString(), QString(R"({"type":"CONNECT","origin":{}})"));
        QCOMPARE(connects[1].value("destination").toString(), kTransport);
        const auto launches = rig.receiver.messages(NS::receiver, "LAUNCH");
        QCOMPARE(launches.size(), 1);
        // The LAUNCH has request id 1, and so does the LOAD further down: the receiver and media
        // messages are counted separately.
        QCOMPARE(launches[0].value("data").toString(), QString(R"({"type":"LAUNCH","appId":"CC1AD845","requestId":1})"));
        QCOMPARE(launches[0].value("destination").toString(), QString("receiver-0"));

        // A spy records only what is emitted after it is made, so these stand ahead of the load.
        QSignalSpy states(&s, &CastSession::stateChanged);
        QSignalSpy positions(&s, &CastSession::positionChanged);
        QSignalSpy durations(&s, &CastSession::durationChanged);
        QSignalSpy volumes(&s, &CastSession::volumeChanged);

        std::shared_ptr<TaskOutcome> load;
        // The accented letter in the title checks that text beyond ASCII reaches the receiver
        // unchanged.
        const QJsonObject loadMsg = startLoad(rig, CastMedia(m_upstream.url("/movie.mp4").toString(), CastMediaType::mp4,
                                                             QString("Película")),
                                              load);
        // Sending the LOAD does not end the load: the session stays in loading until a media
        // status arrives.
        QCOMPARE(s.state(), SessionState::loading);
        const auto loadEvents = rig.receiver.messages(NS::media, "LOAD");
        QCOMPARE(loadEvents.last().value("destination").toString(), kTransport);
        const QString contentId = loadMsg.value("media").toObject().value("contentId").toString();
        // The receiver is given an address on the proxy, not the upstream one. Port and token are
        // not fixed, so a pattern is matched.
        QVERIFY2(QRegularExpression("^http://127\\.0\\.0\\.1:\\d+/stream/[a-z0-9]{16}$").match(contentId).hasMatch(),
                 qPrintable(contentId));
        // The exact text: member order, 0.0 and the title.
        QCOMPARE(loadEvents.last().value("data").toString(),
                 QString(R"({"type":"LOAD","requestId":1,"media":{"contentId":"%1","contentType":"video/mp4",)"
                         R"("streamType":"BUFFERED","metadata":{"metadataType":0,"title":"Película"}},"autoplay":true,)"
                         R"("currentTime":0.0})")
                     .arg(contentId));

        // The receiver fetches the media through the proxy and gets the upstream bytes.
        const QJsonObject fetched = rig.receiver.fetch(contentId);
        QCOMPARE(fetched.value("status").toInt(), 200);
        QCOMPARE(fetched.value("bytes").toInt(), m_mediaBody.size());
        QCOMPARE(fetched.value("contentType").toString(), QString("video/mp4"));

        // This one report ends the waiting load and also supplies state, position and duration.
        // 12.3455 s is 12345.5 ms, a tie that must become 12346, and 60.5 s becomes 60500.
        rig.receiver.send(NS::media, mediaStatus(11, "PLAYING", 12.3455, 60.5), kTransport);
        QVERIFY(waitUntil([&] { return load->done; }));
        QVERIFY2(!load->failed(), qPrintable(load->errorText()));
        QTRY_COMPARE(s.state(), SessionState::playing);
        QCOMPARE(s.mediaSessionId(), std::optional<qint64>(11));
        QTRY_VERIFY(!positions.isEmpty());
        QCOMPARE(positions.last().at(0).toLongLong(), 12346); // half away from zero
        QTRY_VERIFY(!durations.isEmpty());
        QCOMPARE(durations.last().at(0).toLongLong(), 60500);

        // Polling: GET_STATUS to the transport while playing, counting on from the LOAD's id.
        const QJsonObject poll = rig.receiver.waitForMessage(NS::media, "GET_STATUS");
        QCOMPARE(poll.value("destination").toString(), kTransport);
        QCOMPARE(poll.value("data").toString(), QString(R"({"type":"GET_STATUS","requestId":2})"));
        QVERIFY(s.isPolling());

        // Volume from RECEIVER_STATUS reports.
        rig.receiver.send(NS::receiver,
                          QJsonObject{{"type", "RECEIVER_STATUS"},
                                      {"status", QJsonObject{{"applications", QJsonArray{QJsonObject{
                                                                                 {"appId", "CC1AD845"},
                                                                                 {"sessionId", "s"},
                                                                                 {"transportId", "other"}}}},
                                                             {"volume", QJsonObject{{"level", 0.75}}}}}});
        // The report also names another transport. The session must take the volume from it and
        // leave the transport alone, or later media messages would go to the wrong destination.
        QTRY_VERIFY(!volumes.isEmpty());
        QCOMPARE(volumes.last().at(0).toDouble(), 0.75);
        QCOMPARE(s.transportId(), std::optional<QString>(kTransport)); // the first launch report's transport stays

        const QString proxyBase = *s.proxy().baseUrl();
        disconnectRig(rig);
        QCOMPARE(s.state(), SessionState::disconnected);
        QVERIFY(!s.isPolling());
        QVERIFY(!s.isHeartbeatRunning());
        QVERIFY(!s.proxy().isRunning());
        // Waits for the second CLOSE, so that both entries indexed below are there. The order
        // matters: the app is closed first, then the platform connection.
        const auto closes = rig.receiver.waitForMessage(NS::connection, "CLOSE", 2);
        QVERIFY(!closes.isEmpty());
        const auto closeList = rig.receiver.messages(NS::connection, "CLOSE");
        QCOMPARE(closeList[0].value("destination").toString(), kTransport);
        QCOMPARE(closeList[1].value("destination").toString(), QString("receiver-0"));
        QCOMPARE(closeList[1].value("data").toString(), QString(R"({"type":"CLOSE"})"));
        // The proxy no longer answers.
        QCOMPARE(rig.receiver.fetch(contentId).value("event").toString(), QString("fetchError"));
        Q_UNUSED(proxyBase);
    }

    // Sends player states one after another and checks the session state and the polling after
    // each.
    void mediaStatusMapping()
    {
        Rig rig;
        QVERIFY(connectRig(rig));
        ChromecastSession &s = *rig.session;
        std::shared_ptr<TaskOutcome> load;
        startLoad(rig, CastMedia(m_upstream.url("/movie.mp4").toString(), CastMediaType::mkv), load);
        // BUFFERING is enough to end the load: the media need not be playing yet.
        rig.receiver.send(NS::media, mediaStatus(5, "BUFFERING"), kTransport);
        QVERIFY(waitUntil([&] { return load->done; }));
        QVERIFY(!load->failed());
        QTRY_COMPARE(s.state(), SessionState::buffering);
        QVERIFY(s.isPolling());

        struct Step { const char *playerState; SessionState expected; bool polling; };
        // The rows depend on their order, since each starts from the state the row before it left.
        // BUFFERING is skipped because PAUSED precedes it, and LOADING shows polling off because
        // IDLE has just stopped it.
        const Step steps[] = {
            {"PLAYING", SessionState::playing, true},
            {"PAUSED", SessionState::paused, true},     // polling left as it was
            {"BUFFERING", SessionState::paused, true},  // paused -> buffering is not allowed: skipped
            {"PLAYING", SessionState::playing, true},
            {"SOMETHING_NEW", SessionState::playing, true},
            {"IDLE", SessionState::idle, false},        // stops polling
            {"LOADING", SessionState::loading, false},
            {"PLAYING", SessionState::playing, true},
        };
        // The steps all report position 0, so this relies on the signal being emitted even when
        // the value is the same as before.
        QSignalSpy reports(&s, &CastSession::positionChanged);
        for (const Step &step : steps) {
            // Every accepted report adds one position: wait for it, then look at the state.
            const qsizetype before = reports.size();
            rig.receiver.send(NS::media, mediaStatus(5, step.playerState), kTransport);
            QTRY_VERIFY_WITH_TIMEOUT(reports.size() > before, 10000);
            // Compared without a further wait: state and polling must be settled once the position
            // has been seen.
            QCOMPARE(s.state(), step.expected);
            QCOMPARE(s.isPolling(), step.polling);
        }
        // Unusable reports change nothing.
        rig.receiver.send(NS::media, QJsonObject{{"type", "MEDIA_STATUS"}, {"status", QJsonArray{QJsonObject{{"playerState", "IDLE"}}}}}, kTransport);
        rig.receiver.sendText(NS::media, "not json");
        // The first report has no media session id and the second is not JSON. Neither should
        // cause a signal to wait for, so a fixed pause gives a wrong reaction time to show: an
        // accepted IDLE would have changed the state and stopped polling.
        QTest::qWait(300);
        QCOMPARE(s.state(), SessionState::playing);
        disconnectRig(rig);
    }

    // One loadMedia() call for HLS can make two attempts, each with its own proxy route, request
    // id and LOAD. The test fails the first, then checks that only reports about the second can
    // complete the call.
    void hlsFallsBackToSecondModeAndIgnoresOldSession()
    {
        Rig rig;
        QVERIFY(connectRig(rig));
        ChromecastSession &s = *rig.session;
        std::shared_ptr<TaskOutcome> load;
        const QString source = m_upstream.url("/live/index.m3u8").toString();
        const QJsonObject bare = startLoad(rig, CastMedia(source, CastMediaType::hls), load);
        QCOMPARE(bare.value("media").toObject().value("contentType").toString(), QString("application/x-mpegURL"));
        const QString bareUrl = bare.value("media").toObject().value("contentId").toString();

        // The bare route serves the rewritten playlist.
        const QJsonObject playlist = rig.receiver.fetch(bareUrl);
        QCOMPARE(playlist.value("status").toInt(), 200);
        QVERIFY2(playlist.value("body").toString().contains("/seg1.ts?url=http%3A%2F%2F127.0.0.1"),
                 qPrintable(playlist.value("body").toString()));

        // The receiver starts the bare media (id 3) and then reports an error for it.
        rig.receiver.send(NS::media, mediaStatus(3, "IDLE", 0, {}, "ERROR"), kTransport);
        // LOADs are counted over the whole connection, so the second one is the new attempt.
        const QJsonObject muxed = waitLoad(rig, 2);
        const QString muxedUrl = muxed.value("media").toObject().value("contentId").toString();
        QVERIFY(muxedUrl != bareUrl);
        QCOMPARE(muxed.value("requestId").toInt(), bare.value("requestId").toInt() + 1);
        // The caller sees nothing of the first failure: the same task goes on waiting through the
        // second attempt.
        QVERIFY(!load->done);
        // The bare route was cleaned up before the second LOAD.
        QCOMPARE(rig.receiver.fetch(bareUrl).value("status").toInt(), 404);

        // Late reports about the bare attempt's session are ignored by both listeners.
        rig.receiver.send(NS::media, mediaStatus(3, "PLAYING"), kTransport);
        // PLAYING would complete the load if it were taken as news of the new attempt. Nothing
        // visible should happen, hence a fixed pause instead of a condition.
        QTest::qWait(300);
        QVERIFY(!load->done);
        QCOMPARE(s.state(), SessionState::loading);
        // Id 4 has not been seen before, so it counts as the new attempt's session, and LOADING
        // already completes the load.
        rig.receiver.send(NS::media, mediaStatus(4, "LOADING"), kTransport);
        QVERIFY(waitUntil([&] { return load->done; }));
        QVERIFY2(!load->failed(), qPrintable(load->errorText()));
        QCOMPARE(s.mediaSessionId(), std::optional<qint64>(4));
        disconnectRig(rig);
    }

    // Fails both HLS attempts in turn and checks that the caller gets the error of the second one.
    void hlsBothModesFail()
    {
        Rig rig;
        QVERIFY(connectRig(rig));
        ChromecastSession &s = *rig.session;
        std::shared_ptr<TaskOutcome> load;
        const QJsonObject bare = startLoad(rig, CastMedia(m_upstream.url("/live/index.m3u8").toString(), CastMediaType::hls), load);
        // An error for another request is ignored; one without a request id fails the attempt.
        rig.receiver.send(NS::media, QJsonObject{{"type", "LOAD_FAILED"}, {"requestId", 99}}, kTransport);
        // Had the error for request 99 counted, the fallback would have sent a second LOAD by now.
        QTest::qWait(300);
        QCOMPARE(rig.receiver.messages(NS::media, "LOAD").size(), 1);
        rig.receiver.send(NS::media, QJsonObject{{"type", "LOAD_FAILED"}}, kTransport);
        const QJsonObject muxed = waitLoad(rig, 2);
        // This error carries the second attempt's own request id. Its reason and code reappear in
        // the exception text below, while the first error had no details to show.
        rig.receiver.send(NS::media,
                          QJsonObject{{"type", "LOAD_FAILED"}, {"requestId", muxed.value("requestId")},
                                      {"reason", "INVALID_PARAMS"}, {"errorCode", 104}},
                          kTransport);
        QVERIFY(waitUntil([&] { return load->done; }));
        QVERIFY(load->errorIs<MediaLoadFailedException>());
        QCOMPARE(load->errorText(), QString("CastException: Receiver returned LOAD_FAILED [reason=INVALID_PARAMS, errorCode=104]"));
        // A failed load costs only the media: the session goes back to idle, not to disconnected.
        QCOMPARE(s.state(), SessionState::idle);
        Q_UNUSED(bare);
        disconnectRig(rig);
    }

    void loadTimesOutAndSecondLoadIsIgnoredMeanwhile()
    {
        Rig rig;
        QVERIFY(connectRig(rig));
        ChromecastSession &s = *rig.session;
        // Limits can be changed on a connected session. The next load takes the 1500 ms, which its
        // error prints as "1.5 seconds".
        ChromecastTimeouts t = quickTimeouts();
        t.load = 1500ms;
        s.setTimeouts(t);
        std::shared_ptr<TaskOutcome> load;
        startLoad(rig, CastMedia(m_upstream.url("/movie.mp4").toString(), CastMediaType::mp4), load);
        // A second load while the first waits returns at once and sends nothing.
        auto second = TaskRunner::start(s.loadMedia(CastMedia(m_upstream.url("/movie.mp4").toString(), CastMediaType::mp4)));
        QVERIFY(waitUntil([&] { return second->done; }));
        // The ignored call ends without an error, so a load() task that succeeds does not by
        // itself prove that its media was loaded.
        QVERIFY(!second->failed());
        // IDLE with FINISHED keeps the wait going until the time limit.
        rig.receiver.send(NS::media, mediaStatus(8, "IDLE", 0, {}, "FINISHED"), kTransport);
        QVERIFY(waitUntil([&] { return load->done; }, 20000));
        QVERIFY(load->errorIs<MediaLoadFailedException>());
        QCOMPARE(load->errorText(),
                 QString("CastException: Chromecast loadMedia timed out after 1.5 seconds — receiver never reported a "
                         "playable state (attempt=standard)"));
        // Still one LOAD: the second call sent none, and an mp4 has no other mode to fall back to
        // as HLS does.
        QCOMPARE(rig.receiver.messages(NS::media, "LOAD").size(), 1);
        // After the first ends, a new load runs.
        std::shared_ptr<TaskOutcome> third;
        startLoad(rig, CastMedia(m_upstream.url("/movie.mp4").toString(), CastMediaType::mp4), third);
        // The wait in startLoad() was for the second LOAD, which shows that the timed-out load no
        // longer blocks a new one.
        QCOMPARE(rig.receiver.messages(NS::media, "LOAD").size(), 2);
        rig.receiver.send(NS::media, mediaStatus(9, "PLAYING"), kTransport);
        QVERIFY(waitUntil([&] { return third->done; }));
        QVERIFY(!third->failed());
        disconnectRig(rig);
    }

    void connectTimesOutWithoutLaunchReport()
    {
        FakeReceiver receiver;
        QCOMPARE(receiver.start(), QString()); // never answers LAUNCH
        ChromecastSession s(deviceAt(receiver.port()));
        // With a heartbeat of 100 ms and a limit of 800 ms, several pings fit into the wait for
        // the launch report, so the check that they stop afterwards has something to compare.
        ChromecastTimeouts t = quickTimeouts();
        t.connect = 800ms;
        t.heartbeat = 100ms;
        s.setTimeouts(t);
        auto c = TaskRunner::start(s.connect());
        QVERIFY(waitUntil([&] { return c->done; }, 20000));
        QVERIFY(c->errorIs<TimeoutError>());
        QCOMPARE(c->errorText(), QString("TimeoutException: Chromecast connect timed out after 0.8 seconds"));
        QCOMPARE(s.state(), SessionState::disconnected);
        QVERIFY(!s.isHeartbeatRunning());
        QVERIFY(waitUntil([&] { return !receiver.messages(NS::heartbeat, "PING").isEmpty(); })); // it ran while waiting
        QTest::qWait(1000); // pings already on their way arrive
        // The count is taken once stragglers are in. The 600 ms that follow cover six heartbeat
        // periods, so a timer still running would raise it.
        const qsizetype pings = receiver.messages(NS::heartbeat, "PING").size();
        QTest::qWait(600);
        QCOMPARE(receiver.messages(NS::heartbeat, "PING").size(), pings);
        const auto ping = receiver.messages(NS::heartbeat, "PING").first();
        QCOMPARE(ping.value("destination").toString(), QString("receiver-0"));
        QCOMPARE(ping.value("data").toString(), QString(R"({"type":"PING"})"));
        // Loading now is a state error.
        auto l = TaskRunner::start(s.loadMedia(CastMedia("http://127.0.0.1:1/x", CastMediaType::mp4)));
        QVERIFY(waitUntil([&] { return l->done; }));
        // After a failed connect a load is refused straight away, and the text marks it as a wrong
        // call order, not as a media error.
        QCOMPARE(l->errorText(), QString("Bad state: Not connected. Call connect() first."));
    }

    // The real 15 s limit, once: the receiver answers LAUNCH only after 16 s.
    void connectTimesOutAfterFifteenSecondsInRealTime()
    {
        FakeReceiver receiver;
        // The launch report is due one second after the limit, so it comes too late to rescue the
        // connect.
        QCOMPARE(receiver.start({"--auto-launch", "--launch-delay", "16000"}), QString());
        // setTimeouts() is not called here, so the session's default limits are under test.
        ChromecastSession s(deviceAt(receiver.port()));
        auto c = TaskRunner::start(s.connect());
        QVERIFY(waitUntil([&] { return c->done; }, 60000));
        QCOMPARE(c->errorText(), QString("TimeoutException: Chromecast connect timed out after 15 seconds"));
        QCOMPARE(s.state(), SessionState::disconnected);
        // Within 15 s a 5 s heartbeat fires at about 5 and 10 s, hence at least two pings.
        QVERIFY(waitUntil([&] { return receiver.messages(NS::heartbeat, "PING").size() >= 2; })); // every 5 s
        QTest::qWait(1000);
        const qsizetype pings = receiver.messages(NS::heartbeat, "PING").size();
        QTest::qWait(5500); // a heartbeat still running would have sent another
        QCOMPARE(receiver.messages(NS::heartbeat, "PING").size(), pings);
    }

    // The connection breaks, or the receiver sends what cannot be read, while connect waits for
    // the launch report: the connect fails at once with the reason, not at the end of its 15 s as
    // a time-out.
    void connectionLostWhileLaunchingFailsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("raw"); // empty: the receiver drops the connection
        // Matched against the start of the error text, so what follows it is left open.
        QTest::addColumn<QString>("error");
        // The four bytes are a big-endian length, 0x7fffffff or 2147483647. No body follows, so
        // the frame has to be refused on its length alone and not awaited.
        QTest::newRow("oversized frame") << QByteArray("\x7f\xff\xff\xff", 4) << "frame length 2147483647 exceeds the limit";
        // The length 5 is correct, but the five bytes after it form no message. The size 9 is
        // passed explicitly because the data begins with zero bytes, where a plain C string would
        // end.
        QTest::newRow("garbled frame") << QByteArray("\x00\x00\x00\x05\xff\xff\xff\xff\xff", 9)
                                       << "undecodable Cast message of 5 bytes";
        // A well-formed frame whose JSON nests 20,000 deep (40 KB, within the frame limit).
        const QByteArray deep = QByteArray(20000, '[') + QByteArray(20000, ']');
        QTest::newRow("unreadable report")
            << CastFraming::frameMessage(CastFraming::makeTextMessage(NS::senderId, NS::receiver, deep))
            << "Unreadable message from the receiver: too deeply nested";
        QTest::newRow("connection dropped") << QByteArray() << "The receiver closed the connection";
    }
    // Runs once for each data row. It waits for the LAUNCH before doing harm, so the failure falls
    // within the wait for the launch report and not into the connection setup.
    void connectionLostWhileLaunchingFailsAtOnce()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, error);
        FakeReceiver receiver;
        QCOMPARE(receiver.start(), QString()); // never answers LAUNCH
        ChromecastSession s(deviceAt(receiver.port())); // the real 15 s limit
        auto c = TaskRunner::start(s.connect());
        QVERIFY(!receiver.waitForMessage(NS::receiver, "LAUNCH").isEmpty());
        if (raw.isEmpty())
            receiver.dropClients();
        else
            receiver.sendRaw(raw);
        // 10 s is less than the session's 15 s limit, so a connect that merely ran into its
        // time-out would fail this check.
        QVERIFY(waitUntil([&] { return c->done; }, 10000));
        QVERIFY2(c->errorIs<CastSocketError>(), qPrintable(c->errorText()));
        QVERIFY2(c->errorText().startsWith(error), qPrintable(c->errorText()));
        QCOMPARE(s.state(), SessionState::disconnected);
        QVERIFY(!s.isHeartbeatRunning());
    }

    void connectionRefused()
    {
        ChromecastSession s(deviceAt(refusedLoopbackPort()));
        auto c = TaskRunner::start(s.connect());
        QVERIFY(waitUntil([&] { return c->done; }, 20000));
        QVERIFY(c->errorIs<CastSocketError>());
        // The wording may come from the system, so it only has to be non-empty.
        QVERIFY(!c->errorText().isEmpty());
        QCOMPARE(s.state(), SessionState::disconnected);
        // Disconnect of a session that never connected completes quietly.
        auto d = TaskRunner::start(s.disconnect());
        QVERIFY(waitUntil([&] { return d->done; }));
        QVERIFY(!d->failed());
    }

    // Drops the connection while media plays and another load waits, then checks that timers,
    // transport id and the waiting task are all dealt with.
    void connectionLossStopsEverything()
    {
        Rig rig;
        QVERIFY(connectRig(rig));
        ChromecastSession &s = *rig.session;
        std::shared_ptr<TaskOutcome> load;
        startLoad(rig, CastMedia(m_upstream.url("/movie.mp4").toString(), CastMediaType::mp4), load);
        rig.receiver.send(NS::media, mediaStatus(2, "PLAYING"), kTransport);
        // Polling must be running before the drop, or the later check that it stopped would prove
        // nothing.
        QVERIFY(waitUntil([&] { return load->done && s.isPolling(); }));

        // A second load waiting when the connection goes.
        std::shared_ptr<TaskOutcome> pending;
        // startLoad() returns once the receiver has the LOAD, and no status is sent for it, so
        // this task is left waiting when the connection goes.
        startLoad(rig, CastMedia(m_upstream.url("/movie.mp4").toString(), CastMediaType::mp4), pending);
        rig.receiver.dropClients();
        QTRY_COMPARE_WITH_TIMEOUT(s.state(), SessionState::disconnected, 10000);
        QVERIFY(!s.isPolling());
        QVERIFY(!s.isHeartbeatRunning());
        QVERIFY(!s.transportId());
        // The lost connection itself must end the waiting load, or its caller would be left
        // without an answer.
        QVERIFY(waitUntil([&] { return pending->done; }, 10000));
        QVERIFY(pending->failed());

        auto l = TaskRunner::start(s.loadMedia(CastMedia(m_upstream.url("/movie.mp4").toString(), CastMediaType::mp4)));
        QVERIFY(waitUntil([&] { return l->done; }));
        QCOMPARE(l->errorText(), QString("Bad state: Not connected. Call connect() first."));
        // Disconnecting a session that has already lost its connection must complete without an
        // error.
        disconnectRig(rig);
    }

    // Sends the same oversized length as the launch test, but to a session that is already
    // connected, where no connect task is left to take the error and the state has to show it.
    void brokenFrameEndsTheSession()
    {
        Rig rig;
        QVERIFY(connectRig(rig));
        // A length far beyond any Cast message.
        rig.receiver.sendRaw(QByteArray("\x7f\xff\xff\xff", 4));
        QTRY_COMPARE_WITH_TIMEOUT(rig.session->state(), SessionState::disconnected, 10000);
        disconnectRig(rig);
    }

    // With no peer left to take part in the closing, disconnect() must still complete without an
    // error; disconnectRig() checks both.
    void disconnectOfSilentReceiverCompletes()
    {
        Rig rig;
        QVERIFY(connectRig(rig));
        rig.receiver.command({{"cmd", "quit"}}); // the receiver process goes away entirely
        disconnectRig(rig);
        QCOMPARE(rig.session->state(), SessionState::disconnected);
    }

    // Checks the static helpers directly, without a session or receiver.
    void helpers()
    {
        // The token is the second part of the path, or the first when there is no other:
        // "/stream/x" and "/alt-audio/x/master.m3u8" both give "x", "/only" gives "only".
        QCOMPARE(ChromecastSession::routeToken("http://1.2.3.4:5/stream/abcdefghijklmnop"), QString("abcdefghijklmnop"));
        QCOMPARE(ChromecastSession::routeToken("http://1.2.3.4:5/alt-audio/tok/master.m3u8"), QString("tok"));
        QCOMPARE(ChromecastSession::routeToken("http://1.2.3.4:5/only"), QString("only"));
        // The details come out in a fixed order whatever the order in the message, with customData
        // as compact JSON. The leading space lets the result be appended directly to an error
        // text.
        QCOMPARE(ChromecastSession::_formatErrorDetail(QJsonDocument::fromJson(
                                                          R"({"type":"ERROR","customData":{"a":[1,2]},"reason":"X","errorCode":1.5,"detailedErrorCode":905})")
                                                          .object()),
                 QString(R"( [reason=X, detailedErrorCode=905, errorCode=1.5, customData={"a":[1,2]}])"));
        // With none of the detail members present the result is empty, so no bare brackets end up
        // in the message.
        QCOMPARE(ChromecastSession::_formatErrorDetail(QJsonObject{{"type", "LOAD_FAILED"}}), QString());
        QCOMPARE(ChromecastSession::mapPlayerState("PAUSED"), std::optional<SessionState>(SessionState::paused));
        // Matching is case-sensitive: the lower-case word gives no state at all rather than a
        // default one.
        QVERIFY(!ChromecastSession::mapPlayerState("playing"));
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstChromecastSession t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_chromecast_session.moc"
