// The player tools without a display: the rows, aspect cycle, track dialog, the sleep timer
// with a short tick, the elapsed text, the speed test against a loopback server with a scripted
// stopwatch, and the Record button against a real recorder on a live HLS source.
#include "../services/recording_fixtures.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "core/ui/snack_bar_service.h"
#include "loopback_http_server.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QtTest>
#include <cmath>

namespace {
// Dereferences the pointer unchecked, so the fixture must have been opened first; each test calls
// f.open() before it comes here.
PlayerToolsController &tools(IptvPlayerScreenState &s) { return *s.playerTools(); }
// Reads whatever the shared snack bar holds at that moment, so the checks come straight after the
// action that should have changed the text.
QString lastNotice() { return SnackBarService::instance()->text(); }
} // namespace

// Each test builds its own PlayerScreenFixture and opens it, so screen state does not leak between
// tests, while the environment variable, the snack bar and the media segments are shared. Timings
// are passed in through PlayerToolsTiming before the action under test, which turns minutes of
// countdown into milliseconds and makes speeds exact. Methods with a leading underscore are called
// directly in place of key presses or clicks.
class TestPlayerTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    // Made once in initTestCase and only read afterwards; the index in this list is used to tell
    // which segment a playlist is offering.
    QList<QByteArray> m_segments;

    // Runs the speed test against a server answering `reply`, the stopwatch given by `clock`.
    static void runSpeedTest(PlayerScreenFixture &f, LoopbackHttpServer &server, std::function<double()> clock)
    {
        // The variable is process-wide and stays set after the test, so each speed test sets its
        // own address before starting.
        qputenv("VIREMO_SPEEDTEST_URL", server.baseUrl().toUtf8());
        PlayerToolsTiming timing;
        // Both limits are far below the 20 s wait further down, so a silent server ends the test
        // by the controller's own timeout and not by the test's.
        timing.speedTestHeadersTimeoutMs = 500;
        timing.speedTestInactivityMs = 500;
        timing.speedTestElapsedMs = std::move(clock);
        tools(*f.screen).setTiming(timing);
        QCoro::waitFor(tools(*f.screen)._runSpeedTest());
        // A failed QVERIFY returns from this helper only; the calling test still runs its own
        // checks.
        QVERIFY(waitUntil([&] { return !tools(*f.screen).isSpeedTestRunning(); }, 20000));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_segments = makeSegments(m_media.path(), 8);
        QVERIFY2(m_segments.size() >= 6, "ffmpeg did not make the test segments");
    }

    void rowsFollowTheActiveChannel()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // Created before the channel is selected, otherwise the signal that selection sends would
        // be missed.
        QSignalSpy rows(&tools(s), &PlayerToolsController::rowsChanged);
        QVERIFY(!tools(s).hasActiveChannel());
        QVERIFY(!tools(s).showsRecordButton());
        const IptvChannelModel live = channel("Uno", QStringLiteral("Noticias"));
        f.setChannels({live, channel("Rec", QStringLiteral("Grabaciones"))});
        f.iptv->selectChannel(live);
        QVERIFY(tools(s).hasActiveChannel());
        QVERIFY(tools(s).showsRecordButton());
        QVERIFY(rows.count() >= 1);
        // The record button depends on the category as well as on an active channel: something
        // from Grabaciones is playing, yet it cannot be recorded again.
        f.iptv->selectChannel(channel("Rec", QStringLiteral("Grabaciones")));
        QVERIFY(tools(s).hasActiveChannel());
        QVERIFY(!tools(s).showsRecordButton());
    }

    void aspectCycle()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        struct Step { QString name; bool set; QVariant player; };
        // The order is the order of the presses, starting from Original, so the fourth press has
        // to close the circle. Original is the absence of a ratio, an empty optional, while
        // Ajustar is a real value, infinity.
        const QList<Step> steps = {{"16:9", true, 16.0 / 9.0},
                                   {"4:3", true, 4.0 / 3.0},
                                   {"Ajustar", true, std::numeric_limits<double>::infinity()},
                                   {"Original", false, QVariant()}};
        QCOMPARE(tools(s).aspectRatioName(), QStringLiteral("Original"));
        for (const Step &step : steps) {
            tools(s)._cycleAspectRatio();
            QCOMPARE(tools(s).aspectRatioName(), step.name);
            QCOMPARE(tools(s).isAspectRatioSet(), step.set);
            QCOMPARE(s.playerArea()->aspectRatio().has_value(), step.set);
            // The way back: the name found from the ratio handed to the player must be the one the
            // button shows, so the two mappings cannot drift apart.
            QCOMPARE(tools(s).aspectRatioNameFor(s.playerArea()->_playerAspectRatio()), step.name);
            if (step.set)
                QCOMPARE(*s.playerArea()->aspectRatio(), step.player.toDouble());
        }
    }

    void trackDialog_data()
    {
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("subtitles");
        QTest::addColumn<int>("firstFocus");
        // The focus falls through in order: the first audio row, without audio the first subtitle
        // row, and with neither the accept button, so a remote has somewhere to start in each
        // case.
        QTest::newRow("audio first") << QStringList{"es", "en"} << QStringList{} << int(PlayerToolsController::TrackDialogFocus::FirstAudioRow);
        QTest::newRow("subtitles without audio") << QStringList{} << QStringList{"es"} << int(PlayerToolsController::TrackDialogFocus::FirstSubtitleRow);
        QTest::newRow("nothing: Aceptar") << QStringList{} << QStringList{} << int(PlayerToolsController::TrackDialogFocus::AcceptButton);
    }
    void trackDialog()
    {
        QFETCH(QStringList, audio);
        QFETCH(QStringList, subtitles);
        QFETCH(int, firstFocus);
        PlayerScreenFixture f;
        auto &s = f.open();
        // Feeds the lists in as if the player had reported them, so no media is opened.
        s.playerArea()->_onPlayerTracksChanged(audio, subtitles);
        QCOMPARE(tools(s)._trackDialogFirstFocus(), firstFocus);
        if (audio.size() > 1) {
            // Created after the lists were delivered, so the count of 1 belongs to the choice
            // alone.
            QSignalSpy tracks(s.playerArea(), &PlayerAreaController::tracksChanged);
            tools(s)._chooseAudioTrack(audio[1]);
            QCOMPARE(s.playerArea()->_selectedAudioTrackText(), audio[1]);
            QCOMPARE(tracks.count(), 1);
        }
    }

    void elapsedText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0 << "00:00";
        QTest::newRow("65 s") << 65 << "01:05";
        // 6000 / 60 = 100 minutes: the text grows to three digits and does not roll over into
        // hours.
        QTest::newRow("minutes uncapped") << 6000 << "100:00";
    }
    void elapsedText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(PlayerToolsController::formatElapsed(seconds), text);
    }

    void sleepTimerCountsDownAndStopsPlayback()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        const IptvChannelModel live = channel("Uno", QStringLiteral("Noticias"));
        f.setChannels({live});
        f.iptv->selectChannel(live);
        PlayerToolsTiming timing;
        timing.sleepTickMs = 5;
        // Set before the timer starts, so the countdown runs on 5 ms ticks: 15 minutes pass in
        // about 75 ms.
        tools(s).setTiming(timing);

        QList<int> badges;
        QStringList markedAfterTick;
        // Connected before the start, so the opening value of 15 is recorded too. The second
        // signal is the first tick, with 14 minutes left; no row may be marked then, not even the
        // 15 that was chosen.
        connect(&tools(s), &PlayerToolsController::sleepChanged, &s, [&] {
            badges << tools(s).sleepMinutesLeftValue();
            if (badges.size() == 2)
                for (int row : PlayerToolsController::kSleepRows)
                    if (tools(s)._isSleepRowMarked(row))
                        markedAfterTick << QString::number(row);
        });
        QVERIFY(tools(s)._isSleepRowMarked(0));
        tools(s)._startSleepTimer(15);
        QCOMPARE(lastNotice(), QStringLiteral("La reproducción se detendrá en 15 minutos"));
        QCOMPARE(tools(s).sleepTooltip(), QStringLiteral("Apagado en 15 min"));
        QVERIFY(tools(s)._isSleepRowMarked(15));
        QVERIFY(!tools(s)._isSleepRowMarked(0));
        // Losing the active channel is how the stop is seen from outside; the badge list must be
        // complete by then.
        QVERIFY(waitUntil([&] { return !f.iptv->state().activeChannel.has_value(); }, 20000));

        QList<int> expected;
        for (int m = 15; m >= 1; --m)
            expected << m;
        // Sixteen values in all: 15 on starting, 14 down to 1 on the first fourteen ticks, and -1,
        // meaning off, on the last.
        expected << -1;
        QCOMPARE(badges, expected); // the 15th tick stops playback
        QVERIFY2(markedAfterTick.isEmpty(), qPrintable(markedAfterTick.join(',')));
        QCOMPARE(lastNotice(), QStringLiteral("Temporizador: reproducción detenida por inactividad"));
        QCOMPARE(tools(s).sleepTooltip(), QStringLiteral("Temporizador de apagado"));

        // Off while off still says so.
        tools(s)._startSleepTimer(0);
        QCOMPARE(lastNotice(), QStringLiteral("Temporizador de apagado desactivado"));
        QCOMPARE(tools(s).sleepMinutesLeftValue(), -1);
        // The row for 0 stands for off, so it is marked while the minutes left are -1.
        QVERIFY(tools(s)._isSleepRowMarked(0));
    }

    void speedTestVerdicts_data()
    {
        QTest::addColumn<double>("mean");
        QTest::addColumn<QString>("startsWith");
        // The limits 25, 10 and 4 belong to the better verdict. The mean is judged unrounded:
        // 24.996 would read 25.0 with one decimal but is still Buena.
        QTest::newRow("25") << 25.0 << "Excelente";
        QTest::newRow("24.996") << 24.996 << "Buena";
        QTest::newRow("10") << 10.0 << "Buena";
        QTest::newRow("4") << 4.0 << "Conexión suficiente";
        QTest::newRow("3.99") << 3.99 << "Velocidad baja";
    }
    void speedTestVerdicts()
    {
        QFETCH(double, mean);
        QFETCH(QString, startsWith);
        QVERIFY(PlayerToolsController::speedTestVerdict(mean).startsWith(startsWith));
    }

    void speedTestWithoutLengthAveragesItsSamples()
    {
        // No Content-Length: 5,000,000 bytes are the whole, and more clamps at full. The
        // stopwatch makes every sample 24.996 Mbps: the ring shows 25.0, the verdict stays below 25.
        PlayerScreenFixture f;
        f.open();
        LoopbackHttpServer server;
        QByteArray path;
        server.route("/__down", [&](const LoopbackRequest &rq) {
            path = rq.target;
            LoopbackResponse r;
            // A million bytes more than the request asks for, so received / 5,000,000 would reach
            // 1.2 without the clamp.
            r.body = QByteArray(6000000, 'x');
            r.closeDelimited = true;
            return r;
        });
        double maxProgress = 0;
        // Keeps the highest progress over all notifications, because a brief overshoot would not
        // show in the final value.
        connect(&tools(*f.screen), &PlayerToolsController::speedTestChanged, &server,
                [&] { maxProgress = std::max(maxProgress, tools(*f.screen).speedTestProgress()); });
        auto *t = &tools(*f.screen);
        // Solves the speed formula for time, so the speed is the same however the body is split
        // into chunks: 1,048,576 bytes give 8000 / 24.996, about 320 ms. It works only while the
        // controller counts a chunk before it reads the stopwatch.
        runSpeedTest(f, server, [t] { return double(t->speedTestReceivedBytes()) * 8.0 * 1000.0 / (24.996 * 1048576.0); });
        QCOMPARE(path, QByteArray("/__down?bytes=5000000"));
        QCOMPARE(t->speedTestMessage(), QStringLiteral("Buena conexión (Apta para contenido Full HD y streaming estable)."));
        QCOMPARE(QString::number(t->speedTestMbps(), 'f', 1), QStringLiteral("25.0"));
        // Not the same as the line above: 24.996 also prints as 25.0, and only this comparison
        // shows that the stored speed itself is rounded.
        QCOMPARE(t->speedTestMbps(), 25.0);
        QCOMPARE(t->speedTestProgress(), 1.0);
        QCOMPARE(maxProgress, 1.0);
        // The byte count is not clamped, only the progress is.
        QCOMPARE(t->speedTestReceivedBytes(), qint64(6000000));
    }

    void speedTestWithoutSamplesEndsAtZero()
    {
        // Every chunk within the first millisecond: no sample, mean 0, the lowest verdict.
        PlayerScreenFixture f;
        f.open();
        LoopbackHttpServer server;
        server.route("/__down", [](const LoopbackRequest &) { return LoopbackResponse{200, {}, QByteArray(200000, 'x')}; });
        // With the stopwatch stuck at 0 ms a speed would mean dividing by zero, so the controller
        // has to do without samples.
        runSpeedTest(f, server, [] { return 0.0; });
        auto &t = tools(*f.screen);
        QCOMPARE(t.speedTestMbps(), 0.0);
        QVERIFY(t.speedTestMessage().startsWith(QStringLiteral("Velocidad baja")));
    }

    void speedTestAlwaysEnds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("500") << 0 << "el servidor respondió 500";
        QTest::newRow("stalled body") << 1 << "no llegaron datos";
        QTest::newRow("no headers") << 2 << "sin respuesta del servidor";
        QTest::newRow("Content-Length 0") << 3 << "respuesta vacía";
        QTest::newRow("refused") << 4 << "";
    }
    void speedTestAlwaysEnds()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        PlayerScreenFixture f;
        f.open();
        LoopbackHttpServer server;
        server.route("/__down", [kind](const LoopbackRequest &) {
            LoopbackResponse r;
            switch (kind) {
            case 0:
                r.status = 500;
                r.body = "nope";
                break;
            case 1:
                // Written raw to promise 5,000,000 bytes, deliver 1000 and leave the connection
                // open: neither an end nor an error arrives, and only the inactivity limit can
                // finish the test.
                r.verbatim = true;
                r.keepOpen = true;
                r.body = "HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\n\r\n" + QByteArray(1000, 'x');
                break;
            case 2:
                // The request is accepted but not even a status line comes back, which is the case
                // for the headers limit.
                r.stall = true;
                break;
            default:
                r.headers = {{"Content-Length", "0"}};
                break;
            }
            return r;
        });
        // Takes its own path because runSpeedTest would point the variable back at the live
        // server.
        if (kind == 4) {
            qputenv("VIREMO_SPEEDTEST_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(refusedLoopbackPort()));
            QCoro::waitFor(tools(*f.screen)._runSpeedTest());
        } else {
            // The stopwatch stands still at 10 ms, so the timeouts have to run on a clock of their
            // own.
            runSpeedTest(f, server, [] { return 10.0; });
        }
        auto &t = tools(*f.screen);
        QVERIFY(!t.isSpeedTestRunning());
        // The fixed prefix must be there in each case, followed by the reason of the row; what
        // comes after that is left open.
        QVERIFY2(t.speedTestMessage().startsWith(QStringLiteral("Error al realizar el test de velocidad: ") + reason),
                 qPrintable(t.speedTestMessage()));
    }

    void backDuringTheSpeedTestAbandonsIt()
    {
        PlayerScreenFixture f;
        f.open();
        LoopbackHttpServer server;
        server.route("/__down", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.chunks = {QByteArray(20000, 'x')};
            r.chunkIntervalMs = 20;
            // The body has no end, so the test can finish only by being abandoned.
            r.endless = true;
            return r;
        });
        qputenv("VIREMO_SPEEDTEST_URL", server.baseUrl().toUtf8());
        auto &t = tools(*f.screen);
        PlayerToolsTiming timing;
        timing.speedTestElapsedMs = [] { return 10.0; };
        t.setTiming(timing);
        // Started without waiting for the task, since this download would never complete. The
        // running flag must be up at once, before any event is handled.
        t.startSpeedTest();
        QVERIFY(t.isSpeedTestRunning());
        // At least one chunk has to arrive first, so that the test is dropped in mid-download and
        // not while connecting.
        QVERIFY(waitUntil([&] { return t.speedTestReceivedBytes() > 0; }, 20000));
        t._abandonSpeedTest();
        QVERIFY(!t.isSpeedTestRunning());
        const qint64 received = t.speedTestReceivedBytes();
        // Created after the abandon, so the notification from the abandon itself is not counted.
        QSignalSpy changes(&t, &PlayerToolsController::speedTestChanged);
        // At one chunk every 20 ms this leaves room for about five more.
        QTest::qWait(100); // later chunks of the dropped download change nothing
        QCOMPARE(changes.count(), 0);
        QCOMPARE(t.speedTestReceivedBytes(), received);
        // The fields keep their last values.
        QVERIFY(t.speedTestMessage().startsWith(QStringLiteral("Descargando datos: ")));
    }

    void recordButtonFollowsTheRecorder()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // Declared before the recorder, so it is destroyed after it and the folder outlives the
        // files being written.
        QTemporaryDir home;
        IptvRecorderSettings settings;
        settings.documentsDir = home.path();
        // Changes to the playlist made below are noticed within about 100 ms.
        settings.hlsPollIntervalMs = 100;
        IptvRecorder recorder(settings);
        PlayerToolsTiming timing;
        timing.recordingTickMs = 5;
        tools(s).setTiming(timing);
        tools(s).setRecorder(&recorder);

        LoopbackHttpServer server;
        LivePlaylist live;
        live.end = 3;
        // Captures the playlist by reference: changing live.end or live.endList later alters what
        // the next poll receives.
        server.route("/live.m3u8", [&live](const LoopbackRequest &) { return playlistReply(live.text()); });
        serveSegments(server, "", m_segments);
        IptvChannelModel ch = channel("Vivo", QStringLiteral("Noticias"));
        ch.streamUrl = server.url("/live.m3u8").toString();

        // 1. Start, a second press while probing is ignored; the counter runs; Stop writes MPEG-TS.
        auto first = tools(s)._toggleRecording(ch);
        // QCoro tasks start running when called, so the first press is already under way here. The
        // second is awaited before it and must return without toggling, or the recording would not
        // be on below.
        QCoro::waitFor(tools(s)._toggleRecording(ch));
        QCoro::waitFor(std::move(first));
        QVERIFY(tools(s).isRecording());
        QVERIFY(recorder.isRecording());
        QCOMPARE(lastNotice(), QStringLiteral("Grabación iniciada..."));
        QVERIFY(waitUntil([&] { return tools(s).recordingElapsed() != QStringLiteral("00:00"); }, 20000));
        // The newest segment is in the file.
        QVERIFY(waitUntil([&] {
            const QStringList files = recorder.getRecordings();
            // With live.end at 3 the newest segment is index 2, so its size is the least the file
            // can have. Waiting for it also gives ffprobe something to read after the stop.
            return files.size() == 1 && QFileInfo(files[0]).size() >= m_segments[2].size();
        }, 20000));
        QCoro::waitFor(tools(s)._toggleRecording(ch));
        QVERIFY(!tools(s).isRecording());
        QVERIFY(!recorder.isRecording());
        QCOMPARE(lastNotice(), QStringLiteral("Grabación guardada con éxito en local"));
        const QStringList files = recorder.getRecordings();
        // Still one file: stopping finishes the recording in place and adds no second entry.
        QCOMPARE(files.size(), 1);
        QString why;
        QVERIFY2(ffprobeSaysMpegTs(files[0], nullptr, &why), qPrintable(why));

        // 2. The source ends: the badge goes with the recording.
        live.end = 4;
        QCoro::waitFor(tools(s)._toggleRecording(ch));
        QVERIFY(tools(s).isRecording());
        // Marks the playlist as finished, so the recorder stops by itself at a later poll, with no
        // press of the button.
        live.endList = true;
        QVERIFY(waitUntil([&] { return !recorder.isRecording(); }, 20000));
        QVERIFY(!tools(s).isRecording());

        // 3. Someone else stops it (the programme dialog's "Detener Grabación"): the badge clears,
        // and a later recording of another channel is not ours to stop.
        live.endList = false;
        QCoro::waitFor(tools(s)._toggleRecording(ch));
        QVERIFY(tools(s).isRecording());
        recorder.stopRecording();
        // Checked with no event loop in between, so the badge has to clear within the
        // stopRecording call.
        QVERIFY(!tools(s).isRecording());
        QVERIFY(QCoro::waitFor(recorder.startRecording(QStringLiteral("Otro"), ch.streamUrl)));
        // The controller's flag is not a copy of the recorder's: it is up only for recordings
        // begun with this button. Were it to follow the recorder, the next press would stop
        // another channel's recording.
        QVERIFY(!tools(s).isRecording());
        // Ends the recording before the server and the folder it uses are destroyed.
        recorder.stopRecording();
    }

    void refusedRecordingChangesNothing()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        QTemporaryDir home;
        IptvRecorderSettings settings;
        settings.documentsDir = home.path();
        IptvRecorder recorder(settings);
        tools(s).setRecorder(&recorder);
        IptvChannelModel ch = channel("Cerrado", QStringLiteral("Noticias"));
        // The port refuses connections, so the attempt fails quickly and does not wait for a
        // timeout.
        ch.streamUrl = QStringLiteral("http://127.0.0.1:%1/live.m3u8").arg(refusedLoopbackPort());
        QCoro::waitFor(tools(s)._toggleRecording(ch));
        QVERIFY(!tools(s).isRecording());
        QCOMPARE(lastNotice(), QStringLiteral("Error al iniciar grabación. Compruebe la conexión."));
        // The colour is checked as well, because it sets the failure apart from an ordinary
        // notice.
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
    }
};

QTEST_MAIN(TestPlayerTools)
#include "tst_player_tools.moc"
