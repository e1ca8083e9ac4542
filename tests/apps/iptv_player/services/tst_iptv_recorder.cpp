// The recorder against real HTTP on loopback and real files: HLS recording
// from ffmpeg-made segments behind a live playlist, master playlists,
// redirects, slow segments, refused sources, direct streams, the folder, the
// file names, listing and deletion.
#include "apps/iptv_player/services/iptv_recorder.h"
#include "core/preferences.h"
#include "recording_fixtures.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

// Drives an IptvRecorder through whole recordings and judges it by what it leaves behind: the
// bytes in the file, the request counts on the server, the log lines and the signals. A test sets
// up its routes, starts the recorder and then steers the stream by changing a playlist or flag
// that the route handlers read again at each request. Tests wait for a condition with a time
// limit, and use fixed waits to show that nothing more is written after a stop. The segments are
// made once, while the home folder, clock and preferences are renewed before each test row. The
// metatype declaration lets a LoopbackResponse be a column of a test data table.
Q_DECLARE_METATYPE(LoopbackResponse)

class TestIptvRecorder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QList<QByteArray> m_segments;   // ten one-second MPEG-TS segments
    // Replaced by init(), so a path taken from it holds for one test row only. The old folder is
    // removed from disk when its object goes.
    std::unique_ptr<QTemporaryDir> m_home;
    // Fake time in milliseconds that moves on by one at each reading. The first recording of a
    // test therefore has a file name known in advance, and a second one cannot get the same stamp.
    qint64 m_clock = 1700000000000;

    // Builds a recorder that lives wholly inside m_home and reads the fake clock. The clock
    // function keeps a pointer to this test object, so the recorder must not outlive it.
    std::unique_ptr<IptvRecorder> makeRecorder(int pollMs = 150, const std::function<void(IptvRecorderSettings &)> &tweak = {})
    {
        IptvRecorderSettings s;
        s.documentsDir = m_home->path() + "/Documents";
        s.nowMs = [this] { return m_clock++; };
        s.hlsPollIntervalMs = pollMs;
        s.probeHeadersTimeoutMs = 10000;
        // Runs after the defaults are set, so a test can override them. The check is needed
        // because the default argument is an empty std::function, and calling one throws.
        if (tweak)
            tweak(s);
        return std::make_unique<IptvRecorder>(s);
    }
    // The folder expected when no preference names another one. It only builds the path; the
    // folder itself comes into being through the recorder.
    QString defaultFolder() const { return m_home->path() + "/Documents/iptv_recordings"; }

    // Blocks in a local event loop until the coroutine has finished, so that the network can move
    // on meanwhile. True means the start was accepted, not that the recording will last: a key
    // found behind a master playlist ends it a moment later.
    static bool start(IptvRecorder &r, const QString &name, const QUrl &url)
    {
        return QCoro::waitFor(r.startRecording(name, url.toString()));
    }
    // A file that cannot be opened reads as empty, and so does an empty path from
    // getRecordings().value(0). Comparing the result with real segment bytes then fails instead of
    // crashing.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Joins a half-open range: concat(2, 8) is segments 2 to 7, six in all. This is the exact
    // content expected of a recording, since the recorder adds nothing between segments.
    QByteArray concat(int from, int to) const
    {
        QByteArray all;
        for (int i = from; i < to; ++i)
            all += m_segments[i];
        return all;
    }
    // The live playlist at "/live.m3u8" (segments under "/seg/").
    static void serveLive(LoopbackHttpServer &server, LivePlaylist *live)
    {
        // The text is built anew at each request, so a change to the playlist shows at the next
        // poll. Only the pointer is kept: the playlist must live as long as requests can come.
        // Tests declare the recorder after it, so the recorder is destroyed first.
        server.route("/live.m3u8", [live](const LoopbackRequest &) { return playlistReply(live->text()); });
    }

private slots:
    // Runs once, ahead of the data functions too, which is why
    // failedSegmentIsTriedAgainAtTheNextPoll_data() can already cut up m_segments[2].
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        m_segments = makeSegments(m_media.path(), 10);
        // The highest segment the tests index is number 7, in concat(2, 8), so eight are enough
        // even if ffmpeg splits its output a little differently from the ten asked for.
        QVERIFY2(m_segments.size() >= 8, "ffmpeg did not make the test segments");
    }
    // Qt Test calls this before each data row as well as each plain test, so rows share no
    // recordings and no preference. The new home must exist before the preferences are pointed at
    // a file inside it.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_clock = 1700000000000;
        Preferences::resetInstance(m_home->path() + "/prefs.json");
    }
    void cleanup() { Preferences::resetInstance(); }

    void hlsStartsAtNewestThenWritesEachNewSegmentOnce()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        // The list now holds segments 0 to 2, and the newest, number 2, is where the recording has
        // to begin.
        live.end = 3;
        serveLive(server, &live);
        serveSegments(server, "", m_segments);
        // Created before the start, because the line about the detected stream type is logged
        // while the start is still running.
        LogCapture logs;
        auto recorder = makeRecorder();
        QVERIFY(start(*recorder, "Canal Uno", server.url("/live.m3u8")));
        QVERIFY(recorder->isRecording());
        QCOMPARE(recorder->currentChannelName(), QStringLiteral("Canal Uno"));
        QVERIFY(logs.contains("[IPTV Recorder] HLS stream detected. Starting segment download scheduler."));
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/2.ts") == 1; }, 20000));
        // The live window moves one segment at a time, past its five-segment size.
        for (int next = 4; next <= 8; ++next) {
            // The window moves on only after the newest segment has been asked for, so none can
            // drop out of the list unseen. With next = 4 the list ends at segment 3, and the wait
            // is for that one.
            live.end = next;
            QVERIFY(waitUntil([&] { return server.requestCount("/seg/" + QByteArray::number(next - 1) + ".ts") == 1; },
                              20000));
        }
        // The count of segment 7 rises when its request arrives, perhaps before its body has been
        // written. The byte comparison below thus also checks that the end of the list does not
        // cut off a download under way.
        live.endList = true;
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 20000));
        QVERIFY(logs.contains("[IPTV Recorder HLS] HLS VOD playlist reached end list (#EXT-X-ENDLIST). Stopping recording."));

        const QStringList files = recorder->getRecordings();
        QCOMPARE(files.size(), 1);
        QCOMPARE(readFile(files[0]), concat(2, 8));
        // Segments 0 and 1 were listed at the first poll but are older than the newest, so they
        // must not even be requested.
        QCOMPARE(server.requestCount("/seg/0.ts"), 0);
        QCOMPARE(server.requestCount("/seg/1.ts"), 0);
        for (int i = 2; i < 8; ++i)
            QCOMPARE(server.requestCount("/seg/" + QByteArray::number(i) + ".ts"), 1);
        double duration = 0;
        QString why;
        QVERIFY2(ffprobeSaysMpegTs(files[0], &duration, &why), qPrintable(why));
        // Six one-second segments should last about six seconds; the bounds leave 1.5 seconds on
        // either side for the way ffprobe measures.
        QVERIFY2(duration > 4.5 && duration < 7.5, qPrintable(why));
    }

    void liveHlsFromFfmpeg()
    {
        // ffmpeg encodes in real time as a live HLS source; the server hands out its files as they are now.
        LiveHlsSource live;
        QVERIFY(live.isListening());
        // The server and the encoder are separate: listening is checked first, then the encoding
        // is begun. From here on the content of the list depends on real time, so the checks below
        // work from what was served rather than from fixed segment numbers.
        QVERIFY(live.start(9, 5));
        // Start once the live list holds a few segments.
        QVERIFY(waitUntil([&] { return live.listedNow().size() >= 3; }, 60000));
        auto recorder = makeRecorder(300);
        LogCapture logs;
        QVERIFY(start(*recorder, "Vivo", live.url()));
        QVERIFY(waitUntil([&] { return !live.isEncoding(); }, 60000));
        // ffmpeg ends the list when its input ends; the recorder stops there.
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 30000));
        QVERIFY(logs.contains("[IPTV Recorder HLS] HLS VOD playlist reached end list (#EXT-X-ENDLIST). Stopping recording."));

        // Every segment fetched once, consecutive, starting at the newest of the first poll; the file is exactly them.
        const QStringList servedOrder = live.segmentRequests;
        QVERIFY(servedOrder.size() >= 4);
        // A set drops duplicates, so equal sizes mean no segment was asked for twice.
        QCOMPARE(QSet<QString>(servedOrder.begin(), servedOrder.end()).size(), servedOrder.size());
        const auto number = &LiveHlsSource::number;
        // At least three segments were listed before the start. Counted from 0, the newest of them
        // is number 2 or higher.
        QVERIFY2(number(servedOrder.first()) >= 2, qPrintable(servedOrder.join(' ')));
        // A name in this list would mean the recorder asked for a segment that the live source no
        // longer had, or never had.
        QVERIFY2(live.notFound.isEmpty(), qPrintable(live.notFound.join(' ')));
        QByteArray expected;
        for (int i = 0; i < servedOrder.size(); ++i) {
            // Consecutive numbers rule out a gap: if the first is 3, the next must be 4, then 5.
            // The expected file is built in the same pass from the bytes the server handed out.
            QCOMPARE(number(servedOrder[i]), number(servedOrder.first()) + i);
            expected += live.servedBytes.value(servedOrder[i]);
        }
        const QString file = recorder->getRecordings().value(0);
        QCOMPARE(readFile(file), expected);
        QString why;
        double duration = 0;
        QVERIFY2(ffprobeSaysMpegTs(file, &duration, &why), qPrintable(why));
        QVERIFY2(duration > servedOrder.size() - 1.5, qPrintable(why));
    }

    void masterPlaylistRecordsItsFirstVariant()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/master.m3u8", [](const LoopbackRequest &) {
            // The blank line and the comment between the tag and its address must be skipped when
            // looking for the variant. Relative addresses resolve against the master, so the first
            // one becomes /hi/index.m3u8.
            return playlistReply("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\n\n# comment\nhi/index.m3u8\n"
                                 "#EXT-X-STREAM-INF:BANDWIDTH=200000\nlo/index.m3u8\n");
        });
        LivePlaylist hi;
        hi.end = 4;
        hi.endList = true;
        server.route("/hi/index.m3u8", [&hi](const LoopbackRequest &) { return playlistReply(hi.text()); });
        // The second variant answers just as well as the first, so a wrong choice would not show
        // as an error. The request count of zero below is what catches it.
        server.route("/lo/index.m3u8", [&hi](const LoopbackRequest &) { return playlistReply(hi.text()); });
        serveSegments(server, "/hi", m_segments);
        LogCapture logs;
        auto recorder = makeRecorder();
        QVERIFY(start(*recorder, "Master", server.url("/master.m3u8")));
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 20000));
        QVERIFY(logs.contains("[IPTV Recorder HLS] Resolving master playlist variant URL: " + server.url("/hi/index.m3u8").toString()));
        QCOMPARE(server.requestCount("/lo/index.m3u8"), 0);
        const QStringList files = recorder->getRecordings();
        QCOMPARE(files.size(), 1);
        // An ended list on the first pass: only its newest segment.
        QCOMPARE(readFile(files[0]), m_segments[3]);
    }

    // Starting at the newest segment belongs to the very first poll, even when that poll fails.
    // What the next poll lists is then all treated as new, so segments 0 to 2 are written and not
    // just number 2.
    void failedFirstPollMeansTheNextWritesEverything()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 3;
        int served = 0;
        server.route("/live.m3u8", [&](const LoopbackRequest &) {
            ++served;
            LoopbackResponse r = playlistReply(live.text());
            // The counter makes exactly one answer fail. Failing the first request instead would
            // fail the probe, and no recording would start at all.
            if (served == 2) // the probe is the first request, the first poll the second
                r.status = 500;
            return r;
        });
        serveSegments(server, "", m_segments);
        LogCapture logs;
        auto recorder = makeRecorder();
        QVERIFY(start(*recorder, "Retry", server.url("/live.m3u8")));
        // Segment 2 is the last of the three to be fetched, so its request shows that the poll
        // after the failed one has worked through the list.
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/2.ts") == 1; }, 20000));
        QVERIFY(logs.contains("[IPTV Recorder HLS] Failed to fetch M3U8 index: 500"));
        live.endList = true;
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 20000));
        QCOMPARE(readFile(recorder->getRecordings().value(0)), concat(0, 3));
    }

    // A playlist index that never ends fails its poll at the playlist cap (it is never read on
    // until the connection gives up); the next poll reads the index again and recording goes on.
    void endlessIndexEndsAtItsCap()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 3;
        bool endless = false;
        server.route("/live.m3u8", [&](const LoopbackRequest &) {
            // The body never ends and holds no line break. Pieces of 256 KiB reach 16 MiB after 64
            // of them, so the next piece breaks the limit and the poll fails.
            return endless ? LoopbackResponse::endlessPieces({QByteArray(256 * 1024, '#')}, 0, "application/vnd.apple.mpegurl")
                           : playlistReply(live.text());
        });
        serveSegments(server, "", m_segments);
        LogCapture logs;
        auto recorder = makeRecorder();
        QVERIFY(start(*recorder, "Endless", server.url("/live.m3u8")));
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/2.ts") == 1; }, 20000));
        endless = true;
        QVERIFY(waitUntil([&] { return logs.contains("[IPTV Recorder HLS] Error in HLS download loop: Body larger than the limit of 16 MiB"); },
                          20000));
        // The flag is read at each request, so the next poll gets a normal list again, now with
        // segment 3 added.
        endless = false;
        live.end = 4;
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/3.ts") == 1; }, 20000));
        live.endList = true;
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 20000));
        // Segments 2 and 3, once each: the failed poll must not make the recorder forget that
        // segment 2 is already written.
        QCOMPARE(readFile(recorder->getRecordings().value(0)), concat(2, 4));
    }

    // Three ways for a download to fail: an error status, a body shorter than its announced
    // length, and a chunked body that lacks its closing chunk. The last two begin with a good
    // status and real bytes, so they are known to be bad only at the end.
    void failedSegmentIsTriedAgainAtTheNextPoll_data()
    {
        // A failed segment is written whole at a later try, never in part: the file stays playable.
        QTest::addColumn<LoopbackResponse>("firstAnswer");
        QTest::addColumn<QString>("logged");
        const QByteArray part = m_segments[2].left(m_segments[2].size() / 2);
        LoopbackResponse busy{503};
        // The error has a body of its own, so the final comparison would also notice if the text
        // of an error page got into the recording.
        busy.body = "busy";
        QTest::newRow("503") << busy << QStringLiteral("[IPTV Recorder HLS] Failed to download segment (503): ");
        QTest::newRow("body short of its length") << LoopbackResponse::cutShort(part, m_segments[2].size())
                                                  << QStringLiteral("[IPTV Recorder HLS] Error downloading segment: ");
        QTest::newRow("chunked body without its last chunk") << LoopbackResponse::cutShortChunked(part)
                                                             << QStringLiteral("[IPTV Recorder HLS] Error downloading segment: ");
    }
    void failedSegmentIsTriedAgainAtTheNextPoll()
    {
        QFETCH(LoopbackResponse, firstAnswer);
        QFETCH(QString, logged);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 2;
        serveLive(server, &live);
        serveSegments(server, "", m_segments);
        int asked = 0;
        const QByteArray third = m_segments[2];
        // Set after serveSegments(), so that this handler answers for segment 2 in place of the
        // common one. The first request gets the failure of the row, later ones the whole segment.
        server.route("/seg/2.ts", [&asked, third, firstAnswer](const LoopbackRequest &) {
            if (++asked == 1)
                return firstAnswer;
            LoopbackResponse r;
            r.body = third;
            return r;
        });
        LogCapture logs;
        auto recorder = makeRecorder();
        QVERIFY(start(*recorder, "Again", server.url("/live.m3u8")));
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/1.ts") == 1; }, 20000));
        live.end = 3;
        // The second request is the retry. The failure is logged before it can happen, so the log
        // can be checked right after this wait.
        QVERIFY(waitUntil([&] { return asked == 2; }, 20000));
        QVERIFY(logs.contains(logged));
        // The status line ends with the address of the segment. The other two lines go on with an
        // error text, so only their beginning is compared.
        if (firstAnswer.status == 503)
            QVERIFY(logs.contains(logged + server.url("/seg/2.ts").toString()));
        // Segment 3 is added once the retry of segment 2 is under way, which keeps the expected
        // order plain: 1, 2, 3, with the failed one in its proper place.
        live.end = 4;
        live.endList = true;
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 20000));
        QCOMPARE(readFile(recorder->getRecordings().value(0)), concat(1, 4));
    }

    void slowSegmentsAreNeverWrittenTwice()
    {
        // Each segment takes longer than three poll periods: polls overlap all the time.
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 2;
        serveLive(server, &live);
        // At 700 ms a segment and 200 ms between polls, about three and a half poll periods pass
        // during one download. A poll that took a segment still on its way for a new one would
        // fetch it twice.
        serveSegments(server, "", m_segments, 700);
        auto recorder = makeRecorder(200);
        QVERIFY(start(*recorder, "Slow", server.url("/live.m3u8")));
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/1.ts") == 1; }, 20000));
        // The list grows from two segments to six, so numbers 2 to 5 are all waiting together.
        // They must still reach the file in playlist order, which the comparison with concat(1, 6)
        // checks.
        live.end = 6; // four new segments at once
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/5.ts") == 1; }, 30000));
        live.endList = true;
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 30000));
        QCOMPARE(readFile(recorder->getRecordings().value(0)), concat(1, 6));
        for (int i = 1; i < 6; ++i)
            QCOMPARE(server.requestCount("/seg/" + QByteArray::number(i) + ".ts"), 1);
        QString why;
        QVERIFY2(ffprobeSaysMpegTs(recorder->getRecordings().value(0), nullptr, &why), qPrintable(why));
    }

    void aSegmentArrivingAfterStopIsNotWritten()
    {
        // Stopped while the first segment is on its way; a new recording starts at once.
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 3;
        serveLive(server, &live);
        serveSegments(server, "", m_segments, 800);
        server.route("/direct", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.chunks = {QByteArray("0123456789")};
            r.chunkIntervalMs = 20;
            r.endless = true;
            return r;
        });
        auto recorder = makeRecorder(100);
        QVERIFY(start(*recorder, "Primero", server.url("/live.m3u8")));
        // The request has arrived but its answer is held back for 800 ms, so the stop comes while
        // the download is still open.
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/2.ts") == 1; }, 20000));
        recorder->stopRecording();
        QVERIFY(start(*recorder, "Segundo", server.url("/direct")));
        // Longer than the 800 ms delay, so the late segment would have arrived by now if its
        // request were still alive, with the second recording there to receive it by mistake.
        QTest::qWait(1500);
        recorder->stopRecording();
        QStringList files = recorder->getRecordings();
        // The order of the listing is not relied on. Sorted by path, the file of Primero comes
        // before that of Segundo.
        files.sort();
        QCOMPARE(files.size(), 2);
        QVERIFY(files[0].contains("Primero"));
        // The file is made when the recording starts, so it exists, but stopping before the first
        // whole segment leaves it empty.
        QCOMPARE(QFileInfo(files[0]).size(), 0);
        const QByteArray second = readFile(files[1]);
        QVERIFY(!second.isEmpty());
        // The direct stream consists of ten-byte pieces, so a remainder would mean that other
        // bytes had got in or a piece was cut.
        QCOMPARE(second.size() % 10, 0);
        // 188 bytes is one MPEG-TS packet, enough to recognise the late segment among plain
        // digits.
        QVERIFY(!second.contains(m_segments[2].left(188)));
    }

    void stopCancelsTheRequestsOnTheirWay_data()
    {
        QTest::addColumn<bool>("headersCome");
        QTest::newRow("a segment whose headers never come") << false;
        QTest::newRow("a segment whose body never ends") << true;
    }
    void stopCancelsTheRequestsOnTheirWay()
    {
        // A source that allows one connection at a time has it back as soon as the recording
        // stops, long before the recorder's own time limits would end the request.
        QFETCH(bool, headersCome);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 3;
        serveLive(server, &live);
        // Without headers the request hangs from the start; with them the body trickles in without
        // end. Together the rows cover a stop in both phases of a download.
        server.route("/seg/2.ts", [headersCome](const LoopbackRequest &) {
            LoopbackResponse r;
            r.stall = !headersCome;
            r.headers = {{"Content-Type", "video/mp2t"}};
            r.chunks = {QByteArray(188, 'G')};
            r.chunkIntervalMs = 50;
            r.endless = true;
            return r;
        });
        // The poll interval and both limits are ten minutes, while the waits below give up after
        // twenty seconds. Only the stop itself can therefore close the connection in time.
        auto recorder = makeRecorder(600000, [](IptvRecorderSettings &s) {
            s.segmentHeadersTimeoutMs = 600000;
            s.bodyInactivityTimeoutMs = 600000;
        });
        QVERIFY(start(*recorder, "Uno", server.url("/live.m3u8")));
        QVERIFY(waitUntil([&] { return server.requestCount("/seg/2.ts") == 1 && server.openConnections() == 1; }, 20000));
        recorder->stopRecording();
        QVERIFY(waitUntil([&] { return server.openConnections() == 0; }, 20000));
        // Even when part of the body has come in, none of it may be in the file: a segment is
        // written only once it is complete.
        QCOMPARE(QFileInfo(recorder->getRecordings().value(0)).size(), 0);
    }

    void redirectChain_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("records");
        QTest::newRow("four redirects, the fifth request answers") << 4 << true;
        QTest::newRow("a fifth redirect fails the start") << 5 << false;
    }
    void redirectChain()
    {
        QFETCH(int, hops);
        QFETCH(bool, records);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 3;
        live.endList = true;
        server.route("/final/live.m3u8", [&live](const LoopbackRequest &) { return playlistReply(live.text()); });
        serveSegments(server, "/final", m_segments);
        for (int n = 1; n <= 6; ++n) {
            // Each address leads to the one numbered below it, and /r/1 to the playlist. Starting
            // at /r/4 makes the requests /r/4, /r/3, /r/2, /r/1 and /final/live.m3u8: four
            // redirects and a fifth request that answers.
            server.route("/r/" + QByteArray::number(n), [n](const LoopbackRequest &) {
                LoopbackResponse r;
                r.status = 302;
                r.headers = {{"Location", n == 1 ? QByteArray("/final/live.m3u8") : "/r/" + QByteArray::number(n - 1)}};
                return r;
            });
        }
        LogCapture logs;
        auto recorder = makeRecorder();
        // The address carries no ".m3u8": the answer's content type says HLS.
        QCOMPARE(start(*recorder, "Hops", server.url("/r/" + QString::number(hops))), records);
        if (records) {
            QVERIFY(logs.contains("[IPTV Recorder] Redirecting (4/5) to: " + server.url("/final/live.m3u8").toString()));
            QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 20000));
            // Segments resolve against the address of the last request, after redirects.
            QCOMPARE(readFile(recorder->getRecordings().value(0)), m_segments[2]);
        } else {
            // The fifth redirect is still logged with its target, and then the start fails.
            QVERIFY(logs.contains("[IPTV Recorder] Redirecting (5/5) to: "));
            QVERIFY(logs.contains("[IPTV Recorder] Error starting recording: Too many redirects (5)"));
            QVERIFY(!recorder->isRecording());
            QVERIFY(recorder->getRecordings().isEmpty());
        }
    }

    // Segments are stored as they come, without decryption or an added header section, so such
    // streams would give files that do not play. The refusal comes at the start if the first
    // playlist shows the tag, and later if a master playlist hides it.
    void unrecordableHlsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("tags");
        QTest::addColumn<bool>("behindMaster");
        QTest::addColumn<QString>("line");
        const QByteArray key = "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n";
        const QByteArray map = "#EXT-X-MAP:URI=\"init.mp4\"\n";
        QTest::newRow("key at the start") << key << false << "[IPTV Recorder] Error starting recording: Encrypted HLS streams (#EXT-X-KEY) cannot be recorded";
        QTest::newRow("map at the start") << map << false << "[IPTV Recorder] Error starting recording: HLS streams with an initialisation section (#EXT-X-MAP) cannot be recorded";
        QTest::newRow("key behind a master") << key << true << "[IPTV Recorder HLS] Encrypted HLS streams (#EXT-X-KEY) cannot be recorded. Stopping recording.";
    }
    void unrecordableHlsIsRefused()
    {
        QFETCH(QByteArray, tags);
        QFETCH(bool, behindMaster);
        QFETCH(QString, line);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 3;
        live.extraTags = tags;
        serveLive(server, &live);
        serveSegments(server, "", m_segments);
        server.route("/master.m3u8", [](const LoopbackRequest &) {
            return playlistReply("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nlive.m3u8\n");
        });
        LogCapture logs;
        auto recorder = makeRecorder();
        const bool started = start(*recorder, "Locked", server.url(behindMaster ? "/master.m3u8" : "/live.m3u8"));
        // Behind a master the start succeeds, since the probe sees only the list of variants. The
        // key turns up when the variant is read, and the recorder then stops by itself.
        QCOMPARE(started, behindMaster);
        QVERIFY(waitUntil([&] { return logs.contains(line); }, 20000));
        QVERIFY(!recorder->isRecording());
        // Holds for both paths: after a late refusal, too, no empty recording may be left in the
        // folder.
        QVERIFY(recorder->getRecordings().isEmpty());
        QCOMPARE(server.requestCount("/seg/2.ts"), 0);
    }

    // METHOD=NONE declares that the segments are not encrypted, so the mere presence of the key
    // tag must not lead to a refusal.
    void unencryptedKeyTagIsRecorded()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        LivePlaylist live;
        live.end = 2;
        live.endList = true;
        live.extraTags = "#EXT-X-KEY:METHOD=NONE\n";
        serveLive(server, &live);
        serveSegments(server, "", m_segments);
        auto recorder = makeRecorder();
        QVERIFY(start(*recorder, "Open", server.url("/live.m3u8")));
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 20000));
        QCOMPARE(readFile(recorder->getRecordings().value(0)), m_segments[1]);
    }

    void directCloseDelimitedStream()
    {
        const QByteArray source = concat(0, 4);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/stream", [source](const LoopbackRequest &) {
            LoopbackResponse r;
            r.headers = {{"Content-Type", "video/mp2t"}};
            // 7000 is not a multiple of the 188-byte packet size (37 packets make 6956), so pieces
            // end in the middle of packets. The recorder has to join them byte for byte; the last
            // piece is simply shorter.
            for (int at = 0; at < source.size(); at += 7000)
                r.chunks << source.mid(at, 7000);
            r.chunkIntervalMs = 10;
            return r;
        });
        LogCapture logs;
        auto recorder = makeRecorder();
        QVERIFY(start(*recorder, "Directo", server.url("/stream")));
        QVERIFY(logs.contains("[IPTV Recorder] Continuous stream detected. Writing direct bytes."));
        QVERIFY(waitUntil([&] { return !recorder->isRecording(); }, 20000));
        QVERIFY(logs.contains("[IPTV Recorder] Stream completed."));
        const QString file = recorder->getRecordings().value(0);
        // The stamp is the first value of the fake clock, so this also requires that nothing reads
        // the clock before the file is named.
        QCOMPARE(file, defaultFolder() + "/Directo_1700000000000.ts");
        QVERIFY(logs.contains("[IPTV Recorder] Started recording channel Directo into " + file));
        QCOMPARE(readFile(file), source);
        QString why;
        QVERIFY2(ffprobeSaysMpegTs(file, nullptr, &why), qPrintable(why));
    }

    void stopEndsADirectRecordingAndASecondStartIsRefused()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/endless", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.chunks = {QByteArray(4096, 'a')};
            r.chunkIntervalMs = 10;
            r.endless = true;
            return r;
        });
        LogCapture logs;
        auto recorder = makeRecorder();
        // Attached before the start, so that it counts the change at the start as well as the one
        // at the stop.
        QSignalSpy changed(recorder.get(), &IptvRecorder::recordingChanged);
        QVERIFY(start(*recorder, "Uno", server.url("/endless")));
        const QString file = recorder->getRecordings().value(0);
        // A new QFileInfo at each check, since one object keeps the size it has read. Five pieces
        // of 4096 bytes make 20480, just past the threshold.
        QVERIFY(waitUntil([&] { return QFileInfo(file).size() > 20000; }, 20000));
        // The refused start must leave the running recording alone: same channel name, no second
        // file, and no signal, as the count of two below confirms.
        QVERIFY(!start(*recorder, "Dos", server.url("/endless")));
        QCOMPARE(recorder->currentChannelName(), QStringLiteral("Uno"));
        QCOMPARE(recorder->getRecordings().size(), 1);
        recorder->stopRecording();
        QVERIFY(!recorder->isRecording());
        QVERIFY(recorder->currentChannelName().isNull());
        QVERIFY(logs.contains("[IPTV Recorder] Stopping recording of Uno"));
        QCOMPARE(changed.size(), 2);
        const qint64 size = QFileInfo(file).size();
        // The source sends a piece every 10 ms, so about twenty more would have come in this time
        // if anything were still being written.
        QTest::qWait(200);
        QCOMPARE(QFileInfo(file).size(), size);
        QCOMPARE(size % 4096, 0);
        recorder->stopRecording(); // nothing runs: nothing happens
        QCOMPARE(changed.size(), 2);
    }

    void secondStartWhileProbingIsRefused()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/slow", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.headersDelayMs = 500;
            r.chunks = {QByteArray(1000, 'x')};
            r.chunkIntervalMs = 20;
            r.endless = true;
            return r;
        });
        auto recorder = makeRecorder();
        // A QCoro task begins to run when it is called, without being awaited, so the probe of A
        // is already under way when B is tried. The task is kept in order to collect its result
        // later.
        auto first = recorder->startRecording("A", server.url("/slow").toString());
        QVERIFY(!QCoro::waitFor(recorder->startRecording("B", server.url("/slow").toString())));
        QVERIFY(QCoro::waitFor(first));
        QCOMPARE(recorder->currentChannelName(), QStringLiteral("A"));
        // B must be turned away before it reaches the network, so the server has seen the request
        // of A only.
        QCOMPARE(server.requestCount("/slow"), 1);
        recorder->stopRecording();
    }

    // Paths that begin with a slash are served by the test server, and the rest are used as full
    // addresses. No route exists for /missing. The last row shows that a redirect target is
    // checked as well as the address first given.
    void failedProbesCreateNoFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("line");
        QTest::newRow("404") << "/missing" << "[IPTV Recorder] Connection test failed with status: 404";
        QTest::newRow("headers too late") << "/late" << "[IPTV Recorder] Error starting recording: TimeoutException";
        QTest::newRow("ftp") << "ftp://127.0.0.1/x.ts" << "[IPTV Recorder] Error starting recording: Unsupported URL";
        QTest::newRow("file") << "file:///etc/hostname" << "[IPTV Recorder] Error starting recording: Unsupported URL";
        QTest::newRow("redirect to a file") << "/tofile" << "[IPTV Recorder] Error starting recording: Redirect refused";
    }
    void failedProbesCreateNoFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, line);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/late", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.headersDelayMs = 3000;
            return r;
        });
        server.route("/tofile", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.status = 301;
            r.headers = {{"Location", "file:///etc/hostname"}};
            return r;
        });
        IptvRecorderSettings s;
        s.documentsDir = m_home->path() + "/Documents";
        // The late answer takes 3000 ms, ten times this limit, so the timeout comes well before
        // the headers.
        s.probeHeadersTimeoutMs = 300;
        IptvRecorder recorder(s);
        LogCapture logs;
        const QUrl url = path.startsWith('/') ? server.url(path) : QUrl(path);
        QVERIFY(!start(recorder, "Nada", url));
        QVERIFY2(logs.contains(line), qPrintable(logs.lines().join('\n')));
        QVERIFY(!recorder.isRecording());
        QVERIFY(recorder.getRecordings().isEmpty());
        // The recorder is idle again: a good start works.
        server.route("/ok", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.body = "bytes";
            return r;
        });
        QVERIFY(start(recorder, "Nada", server.url("/ok")));
        QVERIFY(waitUntil([&] { return !recorder.isRecording(); }));
    }

    void failedWriteStopsTheRecording()
    {
        // The file-size limit makes writes fail the way a full disk does.
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/big", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.chunks = {QByteArray(16384, 'z')};
            r.chunkIntervalMs = 5;
            r.endless = true;
            return r;
        });
        auto recorder = makeRecorder();
        LogCapture logs;
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        // By default this signal kills the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the recorder can see.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        // Only the soft limit is lowered. The hard one stays as it was, so the old value can be
        // set again without privileges. Six pieces of 16384 bytes make 98304, so the seventh runs
        // into the limit.
        small.rlim_cur = 100000;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool started = start(*recorder, "Lleno", server.url("/big"));
        const bool stopped = waitUntil([&] { return !recorder->isRecording(); }, 20000);
        // The limit holds for the whole process and QVERIFY returns from the function on failure.
        // The results are therefore kept in variables and checked only after the limit is back, or
        // later tests would fail with it.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(started);
        QVERIFY(stopped);
        QVERIFY(logs.contains("[IPTV Recorder] Error writing recording file: "));
        QVERIFY(logs.contains("[IPTV Recorder] Stopping recording of Lleno"));
    }

    // Spaces become underscores and characters other than ASCII letters, digits, underscore and
    // dash are dropped. In "Canal Ñ+ (HD)" the two spaces stay as two underscores once Ñ and + are
    // gone, giving Canal__HD. A name with nothing left still gives a usable file name, from the
    // stamp alone.
    void fileNames_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "La 1" << "La_1_42.ts";
        QTest::newRow("non-ASCII, plus, parentheses") << "Canal Ñ+ (HD)" << "Canal__HD_42.ts";
        QTest::newRow("underscore and dash kept") << "a_b-c" << "a_b-c_42.ts";
        QTest::newRow("path characters removed") << "../../etc/x.y" << "etcxy_42.ts";
        QTest::newRow("nothing left") << "ñ" << "_42.ts";
    }
    void fileNames()
    {
        QFETCH(QString, channel);
        QFETCH(QString, file);
        QCOMPARE(IptvRecorder::recordingFileName(channel, 42), file);
    }

    void folderFollowsThePreference_data()
    {
        QTest::addColumn<QString>("preference");
        QTest::addColumn<bool>("usesCustom");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("blanks only") << "   " << false;
        // CUSTOM is a placeholder: data functions run before init() makes the home folder of the
        // row, so the real path cannot be known here.
        QTest::newRow("a folder, with blanks around") << "  CUSTOM  " << true;
    }
    void folderFollowsThePreference()
    {
        QFETCH(QString, preference);
        QFETCH(bool, usesCustom);
        const QString custom = m_home->path() + "/custom/deep/recordings";
        // A null value means the preference is never set, which is a different case from one set
        // to blanks; both must lead to the default folder.
        if (!preference.isNull())
            Preferences::instance().setString("iptv_custom_recordings_path", QString(preference).replace("CUSTOM", custom));
        auto recorder = makeRecorder();
        const QString folder = recorder->recordingsFolder();
        QCOMPARE(folder, usesCustom ? custom : defaultFolder());
        // None of the levels of custom/deep/recordings exist beforehand, so asking for the folder
        // has to create the whole path.
        QVERIFY(QFileInfo(folder).isDir());
    }

    void listingKeepsOnlyRecordings()
    {
        auto recorder = makeRecorder();
        const QString folder = recorder->recordingsFolder();
        // The extension has to match in lower case and stand at the very end, so c.TS, d.MP4 and
        // f.ts.part are left out. The directory sub.ts has the right name but is not a file.
        for (const char *name : {"a.ts", "b.mp4", "c.TS", "d.MP4", "e.txt", "f.ts.part"}) {
            QFile f(folder + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QDir(folder).mkdir("sub.ts");
        QStringList names;
        for (const QString &p : recorder->getRecordings())
            names << QFileInfo(p).fileName();
        names.sort();
        QCOMPARE(names, (QStringList{"a.ts", "b.mp4"}));
    }

    // Deleting the file the recorder is writing (by any spelling of its path) stops the
    // recording first: no descriptor is left writing into a deleted file. Another file's
    // deletion leaves the recording going.
    void deletingTheFileBeingRecordedStopsTheRecordingFirst()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/endless", [](const LoopbackRequest &) { return LoopbackResponse::endlessPieces({QByteArray(4096, 'a')}, 10); });
        auto recorder = makeRecorder();
        const QString folder = recorder->recordingsFolder();
        {
            // The inner block closes the file at once, so no descriptor of the test itself is left
            // open on it.
            QFile old(folder + "/old.ts");
            QVERIFY(old.open(QIODevice::WriteOnly));
        }
        QVERIFY(start(*recorder, "Uno", server.url("/endless")));
        const QString file = folder + "/Uno_1700000000000.ts";
        QVERIFY(waitUntil([&] { return QFileInfo(file).size() > 20000; }, 20000));
        QVERIFY(recorder->isWritingTo(file));
        QVERIFY(!recorder->isWritingTo(folder + "/old.ts"));
        // Lists the descriptors of this process that still point at a deleted recording. It reads
        // Linux's /proc, where an open file that has been removed keeps its entry.
        auto openDeleted = [] {
            QStringList out;
            // Every entry: a descriptor of a deleted file is a link to nowhere.
            for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
                // The link as the kernel writes it ("<path> (deleted)" once the file is gone).
                char link[4096];
                const ssize_t n = ::readlink(QFile::encodeName(fd.filePath()).constData(), link, sizeof link);
                // readlink() writes no terminating zero, so the length it returns has to be used.
                // A descriptor that has closed in the meantime gives -1 and an empty target.
                const QString target = n > 0 ? QFile::decodeName(QByteArray(link, int(n))) : QString();
                if (target.contains("iptv_recordings") && target.endsWith(" (deleted)"))
                    out << target;
            }
            return out;
        };

        recorder->deleteRecording(folder + "/old.ts");
        QVERIFY(!QFile::exists(folder + "/old.ts"));
        QVERIFY(recorder->isRecording());

        LogCapture logs;
        // Created after the start, so the single signal counted below is that of the stop.
        QSignalSpy changed(recorder.get(), &IptvRecorder::recordingChanged);
        // The path goes up and back into the same folder. A plain comparison of strings would not
        // recognise it as the file being written and would delete it without stopping the
        // recording.
        recorder->deleteRecording(folder + "/../iptv_recordings/Uno_1700000000000.ts");
        QVERIFY(!recorder->isRecording());
        QCOMPARE(changed.size(), 1);
        QVERIFY(!QFile::exists(file));
        QVERIFY(logs.contains("[IPTV Recorder] Stopping recording of Uno"));
        QVERIFY(logs.contains("[IPTV Recorder] Deleted recording file: "));
        QTest::qWait(100); // the stream still sends: nothing takes it
        QCOMPARE(openDeleted(), QStringList());
        QVERIFY(!QFile::exists(file));
    }

    void deleteStaysInsideTheFolder()
    {
        auto recorder = makeRecorder();
        const QString folder = recorder->recordingsFolder();
        // The name begins with the full path of the recordings folder, so a test for a common
        // prefix without the separator would take this sibling for a part of it.
        const QString sibling = folder + "_other";
        QDir().mkpath(sibling);
        QDir().mkpath(m_home->path() + "/outside");
        auto touch = [](const QString &p) {
            QFile f(p);
            return f.open(QIODevice::WriteOnly);
        };
        QVERIFY(touch(folder + "/mine.ts"));
        QVERIFY(touch(sibling + "/theirs.ts"));
        QVERIFY(touch(m_home->path() + "/outside/x.ts"));
        // Through this link the path folder/link/x.ts looks as if it were inside, though the file
        // is elsewhere. Links have to be resolved before the folder is compared.
        QVERIFY(QFile::link(m_home->path() + "/outside", folder + "/link"));
        LogCapture logs;
        for (const QString &p : {sibling + "/theirs.ts", folder + "/../outside/x.ts", folder + "/link/x.ts",
                                 m_home->path() + "/prefs.json"})
            recorder->deleteRecording(p);
        QVERIFY(QFile::exists(sibling + "/theirs.ts"));
        QVERIFY(QFile::exists(m_home->path() + "/outside/x.ts"));
        QVERIFY(logs.contains("[IPTV Recorder] Error deleting file: "));
        recorder->deleteRecording(folder + "/mine.ts");
        QVERIFY(!QFile::exists(folder + "/mine.ts"));
        QVERIFY(logs.contains("[IPTV Recorder] Deleted recording file: " + folder + "/mine.ts"));
        // Drops the lines of the earlier deletions, so that an empty log really shows that
        // deleting a missing file reports nothing.
        logs.clear();
        recorder->deleteRecording(folder + "/gone.ts"); // missing: nothing
        QVERIFY(logs.lines().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Comes first, so that the user folders are already redirected when the application object and
    // the tests begin to use them.
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvRecorder t;
    // The result is the number of failed tests, so the process exits with zero only when none has
    // failed.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_iptv_recorder.moc"
