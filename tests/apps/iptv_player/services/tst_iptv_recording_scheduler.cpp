// The scheduler with a fake clock and fast ticks, driving a real recorder that
// records a stream from a loopback server: starts, stops, conflicts, expiry,
// a restart inside a window, and what is stored.
#include "apps/iptv_player/services/iptv_recorder.h"
#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "core/preferences.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoro/QCoroTask>
#include <QtTest>

namespace {
const QString kKey = QStringLiteral("iptv_scheduled_recordings");
// Local time, since no zone is given. Test windows are minutes from this moment, so a window of 0
// to 30 runs from 20:00 to 20:30.
const QDateTime kBase(QDate(2024, 5, 1), QTime(20, 0));

// The offsets may be negative: -120 to -60 gives 18:00 to 19:00 on the same day. The flag
// isRecordingStarted keeps its default; a test that needs it set does so on the returned copy.
ScheduledRecording schedule(const QString &channel, const QString &title, int startMin, int endMin, const QString &url)
{
    ScheduledRecording s;
    s.channelName = channel;
    s.programTitle = title;
    s.streamUrl = url;
    s.startTime = kBase.addSecs(startMin * 60);
    s.endTime = kBase.addSecs(endMin * 60);
    // Built from the start time, so it has to come after startTime is set. The same channel, title
    // and start give the same id, which is what the duplicate test relies on.
    s.id = ScheduledRecording::makeId(channel, title, s.startTime);
    return s;
}

LoopbackResponse endlessStream(const LoopbackRequest &)
{
    LoopbackResponse r;
    r.headers = {{"Content-Type", "video/mp2t"}};
    // Ten transport stream packets of 188 bytes. 'G' is 0x47, the sync byte, so a packet can be
    // taken to start at each multiple of 188.
    r.chunks = {QByteArray(1880, 'G')};
    r.chunkIntervalMs = 20;
    // The stream must not run out by itself: the tests that wait for a recording to end have to
    // see the scheduler or the test stop it.
    r.endless = true;
    return r;
}
} // namespace

// Two kinds of time meet here. Windows are judged by m_now, which moves only when a test assigns
// it, while the ticks that look at it run in real time. A test therefore sets m_now and then waits
// for a tick to act on it. The scheduler is made inside each test rather than in init(), so that a
// test can first prepare stored preferences or a busy recorder.
class TestIptvRecordingScheduler : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    QDateTime m_now;
    // The order of these three matters. The scheduler holds a plain pointer to the recorder, and
    // the recorder may be reading from the server, so each is declared after what it uses and is
    // destroyed before it.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<IptvRecorder> m_recorder;
    std::unique_ptr<IptvRecordingScheduler> m_scheduler;

    // The returned scheduler has not had init() called on it; the test does that when its
    // preparations are done. The reference is valid until cleanup() or the next call, which
    // replaces the scheduler.
    IptvRecordingScheduler &makeScheduler()
    {
        IptvRecordingSchedulerSettings s;
        // Captures this rather than a copy of the time, so an assignment to m_now is seen the next
        // time the scheduler asks.
        s.now = [this] { return m_now; };
        // ticks() counts in the same 40 ms, so change both together or its waits no longer span
        // the number of ticks asked for.
        s.tickIntervalMs = 40;
        m_scheduler = std::make_unique<IptvRecordingScheduler>(m_recorder.get(), s);
        return *m_scheduler;
    }
    QString url(const char *path) const { return m_server->url(QString::fromLatin1(path)).toString(); }
    // An absent key reads as an empty list, so comparing with QStringList() does not tell a
    // removed key from a stored empty list.
    QStringList stored() const { return Preferences::instance().getStringList(kKey).value_or(QStringList()); }
    // Lets several ticks pass.
    static void ticks(int n = 5) { QTest::qWait(40 * n); }

private slots:
    // Qt Test runs this before each test function and each data row, so neither preferences nor
    // recordings carry over.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::resetInstance(m_home->path() + "/prefs.json");
        // 19:00, an hour before the base time, so a schedule that starts at offset 0 or later is
        // not due until the test moves the clock.
        m_now = kBase.addSecs(-3600);
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        m_server->route("/a", endlessStream);
        m_server->route("/b", endlessStream);
        IptvRecorderSettings rs;
        rs.documentsDir = m_home->path() + "/Documents";
        m_recorder = std::make_unique<IptvRecorder>(rs);
    }
    // Tears down from user to used: the scheduler first, as its ticks call the recorder, then the
    // recorder, then the server it reads from.
    void cleanup()
    {
        m_scheduler.reset();
        m_recorder.reset();
        m_server.reset();
        Preferences::resetInstance();
    }

    // Compares the exact text, so key order, escaped quotes and milliseconds all count. The times
    // carry no zone suffix and read the same on any machine, while the number in the id depends on
    // the local zone and is computed instead of written out.
    void jsonKeepsKeyOrderAndLocalTimes()
    {
        ScheduledRecording s = schedule("La 1", "Telediario \"2\"", 0, 60, "http://h/la1.m3u8");
        QCOMPARE(s.id, QStringLiteral("La 1_Telediario \"2\"_") + QString::number(kBase.toMSecsSinceEpoch()));
        QCOMPARE(QString::fromUtf8(s.toJsonText()),
                 QStringLiteral("{\"id\":\"La 1_Telediario \\\"2\\\"_%1\",\"channelName\":\"La 1\",\"streamUrl\":\"http://h/la1.m3u8\","
                                "\"programTitle\":\"Telediario \\\"2\\\"\",\"startTime\":\"2024-05-01T20:00:00.000\","
                                "\"endTime\":\"2024-05-01T21:00:00.000\",\"isRecordingStarted\":false}")
                     .arg(kBase.toMSecsSinceEpoch()));
        const auto back = ScheduledRecording::fromJson(QJsonDocument::fromJson(s.toJsonText()).object());
        QVERIFY(back);
        QCOMPARE(*back, s);
    }

    void fromJsonIsStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        // The start has milliseconds and the end has none, so the accepted rows cover both forms
        // at once. The texts piece ends with a comma and this one does not, which lets a row close
        // the object directly after it.
        const QByteArray times = "\"startTime\":\"2024-05-01T20:00:00.000\",\"endTime\":\"2024-05-01T21:00:00\"";
        const QByteArray texts = "\"id\":\"i\",\"channelName\":\"c\",\"streamUrl\":\"u\",\"programTitle\":\"t\",";
        QTest::newRow("complete") << "{" + texts + times + ",\"isRecordingStarted\":true}" << true;
        // The flag is the one optional field: null or absent is accepted, but a value of another
        // type, as in the text row, refuses the whole item.
        QTest::newRow("started null") << "{" + texts + times + ",\"isRecordingStarted\":null}" << true;
        QTest::newRow("started absent") << "{" + texts + times + "}" << true;
        QTest::newRow("UTC times") << "{" + texts + "\"startTime\":\"2024-05-01T18:00:00Z\",\"endTime\":\"2024-05-01T19:00:00.000Z\"}" << true;
        QTest::newRow("started as text") << "{" + texts + times + ",\"isRecordingStarted\":\"yes\"}" << false;
        QTest::newRow("id a number") << "{\"id\":1,\"channelName\":\"c\",\"streamUrl\":\"u\",\"programTitle\":\"t\"," + times + "}" << false;
        QTest::newRow("no title") << "{\"id\":\"i\",\"channelName\":\"c\",\"streamUrl\":\"u\"," + times + "}" << false;
        QTest::newRow("bad time") << "{" + texts + "\"startTime\":\"tomorrow\",\"endTime\":\"2024-05-01T21:00:00\"}" << false;
    }
    void fromJsonIsStrict()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QString error;
        const auto s = ScheduledRecording::fromJson(QJsonDocument::fromJson(json).object(), &error);
        QCOMPARE(bool(s), accepted);
        // The error text must be empty exactly when the item is accepted, so a refusal always has
        // to give a reason.
        QCOMPARE(error.isEmpty(), accepted);
    }

    void addStoresAndIgnoresADuplicateId()
    {
        auto &scheduler = makeScheduler();
        QSignalSpy changed(&scheduler, &IptvRecordingScheduler::changed);
        LogCapture logs;
        const ScheduledRecording s = schedule("La 1", "News", 0, 30, url("/a"));
        scheduler.addSchedule(s);
        QCOMPARE(changed.size(), 1);
        QVERIFY(logs.contains("[IPTV Recording Scheduler] Added schedule: News on La 1"));
        QCOMPARE(stored(), QStringList{QString::fromUtf8(s.toJsonText())});
        ScheduledRecording same = s;
        // Only the title differs; the id is still that of the first schedule. The id alone decides
        // what is a duplicate, so the stored entry keeps the title News and no second signal is
        // sent.
        same.programTitle = "Other";
        scheduler.addSchedule(same);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(scheduler.schedules(), QList<ScheduledRecording>{s});
        QVERIFY(scheduler.isScheduled("La 1", "News", s.startTime));
        // The start time is part of the match: the same programme one minute later counts as not
        // scheduled.
        QVERIFY(!scheduler.isScheduled("La 1", "News", s.startTime.addSecs(60)));
        scheduler.removeSchedule(s.id);
        QCOMPARE(changed.size(), 2);
        QVERIFY(logs.contains("[IPTV Recording Scheduler] Removed schedule with ID: " + s.id));
        QCOMPARE(stored(), QStringList());
    }

    void startsAfterItsStartAndStopsAfterItsEnd()
    {
        auto &scheduler = makeScheduler();
        LogCapture logs;
        scheduler.init();
        QVERIFY(logs.contains("[IPTV Recording Scheduler] Initialized. Active schedules: 0"));
        const ScheduledRecording s = schedule("La 1", "News", 0, 30, url("/a"));
        scheduler.addSchedule(s);
        // Created after addSchedule() so that its signal is not counted, and the first one seen
        // here is the one for the started flag.
        QSignalSpy changed(&scheduler, &IptvRecordingScheduler::changed);
        m_now = s.startTime; // not yet: the start must lie before now
        ticks();
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_server->requestCount("/a"), 0);
        m_now = s.startTime.addSecs(1);
        QVERIFY(waitUntil([&] { return m_recorder->isRecording(); }, 20000));
        QCOMPARE(m_recorder->currentChannelName(), QStringLiteral("La 1"));
        // The recorder can be seen recording before the scheduler has marked the entry, hence a
        // separate wait before the flag and the stored text are read.
        QVERIFY(waitUntil([&] { return changed.size() == 1; }, 20000));
        QVERIFY(scheduler.schedules().value(0).isRecordingStarted);
        QVERIFY(stored().value(0).contains("\"isRecordingStarted\":true"));
        QVERIFY(logs.contains("[IPTV Recording Scheduler] Starting scheduled recording for: News"));
        ticks();
        // Five more ticks inside the window bring no second request, because an entry marked as
        // started is not started again.
        QCOMPARE(m_server->requestCount("/a"), 1);
        m_now = s.endTime.addSecs(1);
        QVERIFY(waitUntil([&] { return !m_recorder->isRecording(); }, 20000));
        QVERIFY(waitUntil([&] { return scheduler.schedules().isEmpty(); }, 20000));
        QVERIFY(logs.contains("[IPTV Recording Scheduler] Stopping scheduled recording for: News"));
        QCOMPARE(stored(), QStringList());
        // Removing the finished schedule leaves the recorded file in place.
        QCOMPARE(m_recorder->getRecordings().size(), 1);
    }

    void aWindowAlreadyPastIsRemovedWithoutRecording()
    {
        auto &scheduler = makeScheduler();
        scheduler.init();
        // The window is 18:00 to 19:00 and the clock is then moved to 20:00, so the first tick to
        // see this entry finds it already over.
        scheduler.addSchedule(schedule("La 1", "Old", -120, -60, url("/a")));
        m_now = kBase;
        QVERIFY(waitUntil([&] { return scheduler.schedules().isEmpty(); }, 20000));
        QCOMPARE(m_server->requestCount("/a"), 0);
        QCOMPARE(stored(), QStringList());
    }

    void conflictIsLoggedEachTickThenStartsWhenFree()
    {
        // A recording the scheduler did not start occupies the recorder before the window opens.
        QVERIFY(QCoro::waitFor(m_recorder->startRecording("Manual", url("/b"))));
        auto &scheduler = makeScheduler();
        scheduler.init();
        scheduler.addSchedule(schedule("La 1", "Film", 0, 30, url("/a")));
        LogCapture logs;
        m_now = kBase.addSecs(60);
        const QString conflict = "[IPTV Recording Scheduler] Conflict: Cannot start recording for Film because another recording is currently active.";
        // Counts whole lines equal to the message. Three of them show that the conflict is
        // reported again on later ticks and that the entry is kept.
        QVERIFY(waitUntil([&] { return logs.lines().count(conflict) >= 3; }, 20000));
        QCOMPARE(m_recorder->currentChannelName(), QStringLiteral("Manual"));
        // The flag must stay false during a conflict, or later ticks would pass the entry over
        // once the recorder is free.
        QVERIFY(!scheduler.schedules().value(0).isRecordingStarted);
        m_recorder->stopRecording();
        QVERIFY(waitUntil([&] { return m_recorder->currentChannelName() == "La 1"; }, 20000));
        QVERIFY(waitUntil([&] { return scheduler.schedules().value(0).isRecordingStarted; }, 20000));
    }

    void failedStartIsTriedAgain()
    {
        int asked = 0;
        m_server->route("/flaky", [&asked](const LoopbackRequest &rq) {
            // Requests 1 and 2 get a 503 and request 3 gets the stream. The clock stays at 20:01,
            // inside the window, so each failure leaves the entry due for another try.
            if (++asked < 3) {
                LoopbackResponse r;
                r.status = 503;
                return r;
            }
            return endlessStream(rq);
        });
        auto &scheduler = makeScheduler();
        scheduler.init();
        scheduler.addSchedule(schedule("La 2", "Doc", 0, 30, url("/flaky")));
        m_now = kBase.addSecs(60);
        QVERIFY(waitUntil([&] { return m_recorder->isRecording(); }, 20000));
        QCOMPARE(asked, 3);
        QVERIFY(waitUntil([&] { return scheduler.schedules().value(0).isRecordingStarted; }, 20000));
    }

    void aTickDuringAStartDoesNotStartAgain()
    {
        // The probe takes many ticks to answer.
        m_server->route("/slow", [](const LoopbackRequest &rq) {
            LoopbackResponse r = endlessStream(rq);
            // 600 ms is 15 tick intervals of 40 ms, all passing while the first start still waits
            // for its answer.
            r.headersDelayMs = 600;
            return r;
        });
        auto &scheduler = makeScheduler();
        LogCapture logs;
        scheduler.init();
        scheduler.addSchedule(schedule("La 1", "Slow", 0, 30, url("/slow")));
        m_now = kBase.addSecs(60);
        QVERIFY(waitUntil([&] { return m_recorder->isRecording(); }, 20000));
        QVERIFY(waitUntil([&] { return scheduler.schedules().value(0).isRecordingStarted; }, 20000));
        ticks(10);
        // A second start would show as another request, another log line or another file, so all
        // three are counted.
        QCOMPARE(m_server->requestCount("/slow"), 1);
        QCOMPARE(logs.lines().count("[IPTV Recording Scheduler] Starting scheduled recording for: Slow"), 1);
        QCOMPARE(m_recorder->getRecordings().size(), 1);
    }

    void removingAStartedScheduleStopsOnlyItsOwnChannel()
    {
        auto &scheduler = makeScheduler();
        scheduler.init();
        const ScheduledRecording s = schedule("La 1", "News", 0, 30, url("/a"));
        scheduler.addSchedule(s);
        m_now = kBase.addSecs(60);
        QVERIFY(waitUntil([&] { return scheduler.schedules().value(0).isRecordingStarted; }, 20000));
        QVERIFY(m_recorder->isRecording());
        scheduler.removeSchedule(s.id);
        // Checked without waiting: removeSchedule() has to stop the recording before it returns,
        // not on a later tick.
        QVERIFY(!m_recorder->isRecording());

        // Started, but the recorder now records another channel: that recording goes on.
        const ScheduledRecording t = schedule("La 1", "Late", 2, 30, url("/a"));
        scheduler.addSchedule(t);
        // Minute 3, one minute after the start of Late. When that schedule was added the clock
        // stood at minute 1, so it was not yet due.
        m_now = kBase.addSecs(180);
        QVERIFY(waitUntil([&] { return scheduler.schedules().value(0).isRecordingStarted; }, 20000));
        m_recorder->stopRecording();
        // Ticks go on while this waits. The entry is still marked as started, so they do not try
        // to record its channel again.
        QVERIFY(QCoro::waitFor(m_recorder->startRecording("Manual", url("/b"))));
        scheduler.removeSchedule(t.id);
        QCOMPARE(m_recorder->currentChannelName(), QStringLiteral("Manual"));
        m_recorder->stopRecording();
    }

    // What is stopped at the end is decided by channel name, not by who began the recording: the
    // manual one uses another address but the same name, and it ends with the schedule.
    void endOfAStartedScheduleStopsAManualRecordingOfItsChannel()
    {
        auto &scheduler = makeScheduler();
        scheduler.init();
        const ScheduledRecording s = schedule("La 1", "News", 0, 30, url("/a"));
        scheduler.addSchedule(s);
        m_now = kBase.addSecs(60);
        QVERIFY(waitUntil([&] { return scheduler.schedules().value(0).isRecordingStarted; }, 20000));
        m_recorder->stopRecording();
        QVERIFY(QCoro::waitFor(m_recorder->startRecording("La 1", url("/b"))));
        m_now = s.endTime.addSecs(1);
        QVERIFY(waitUntil([&] { return !m_recorder->isRecording(); }, 20000));
        QVERIFY(scheduler.schedules().isEmpty());
    }

    void restartInsideTheWindowRecordsAgain()
    {
        ScheduledRecording s = schedule("La 1", "News", 0, 30, url("/a"));
        s.isRecordingStarted = true; // stored by a process that has ended
        // Has to be written before scheduler.init(), which loads the stored list.
        Preferences::instance().setStringList(kKey, {QString::fromUtf8(s.toJsonText())});
        // 20:10, inside the window of 20:00 to 20:30. Taking the stored flag at its word would
        // leave the rest of the programme unrecorded, as nothing is recording in this process.
        m_now = kBase.addSecs(600);
        auto &scheduler = makeScheduler();
        LogCapture logs;
        scheduler.init();
        QVERIFY(logs.contains("[IPTV Recording Scheduler] Initialized. Active schedules: 1"));
        QVERIFY(waitUntil([&] { return m_recorder->isRecording(); }, 20000));
        QCOMPARE(m_recorder->currentChannelName(), QStringLiteral("La 1"));
        QVERIFY(waitUntil([&] { return scheduler.schedules().value(0).isRecordingStarted; }, 20000));
        m_now = s.endTime.addSecs(1);
        QVERIFY(waitUntil([&] { return !m_recorder->isRecording() && scheduler.schedules().isEmpty(); }, 20000));
    }

    void aMalformedStoredItemSkipsOnlyItself()
    {
        const ScheduledRecording a = schedule("La 1", "A", 60, 90, url("/a"));
        const ScheduledRecording b = schedule("La 2", "B", 120, 150, url("/b"));
        QJsonObject file;
        // Four bad items of different kinds sit between two good ones: broken JSON, an object
        // without the needed fields, a number instead of text, and an array. Finding b after them
        // shows that loading goes on past each one.
        file.insert(kKey, QJsonArray{QString::fromUtf8(a.toJsonText()), "{not json", "{\"id\":1}", 42, "[]",
                                     QString::fromUtf8(b.toJsonText())});
        file.insert("other_key", "kept");
        const QString path = m_home->path() + "/prefs-malformed.json";
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(file).toJson());
        f.close();
        // The file must be closed by now so that its full content is on disk when the preferences
        // are read from it.
        Preferences::resetInstance(path);
        auto &scheduler = makeScheduler();
        LogCapture logs;
        scheduler.init();
        // The extra parentheses keep the comma between a and b from splitting the macro's
        // arguments.
        QCOMPARE(scheduler.schedules(), (QList<ScheduledRecording>{a, b}));
        QCOMPARE(logs.lines().filter("[IPTV Recording Scheduler] Error parsing item: ").size(), 4);
        QVERIFY(logs.contains("[IPTV Recording Scheduler] Initialized. Active schedules: 2"));
        QCOMPARE(Preferences::instance().getString("other_key"), std::optional<QString>("kept"));
    }

    void aStoredValueOfTheWrongKindLoadsNothingAndKeepsIt()
    {
        Preferences::instance().setString(kKey, "not a list");
        auto &scheduler = makeScheduler();
        LogCapture logs;
        scheduler.init();
        QVERIFY(scheduler.schedules().isEmpty());
        QVERIFY(logs.contains("[IPTV Recording Scheduler] Error loading from prefs: "));
        // A failed load must not write an empty list back over the value it could not read.
        QCOMPARE(Preferences::instance().getString(kKey), std::optional<QString>("not a list"));
    }

    // Adding alone does not set the ticks going. The window is open at 20:01, yet ten tick
    // intervals pass without a request, because init() was not called.
    void nothingStartsBeforeInit()
    {
        auto &scheduler = makeScheduler();
        scheduler.addSchedule(schedule("La 1", "News", 0, 30, url("/a")));
        m_now = kBase.addSecs(60);
        ticks(10);
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_server->requestCount("/a"), 0);
    }
};

int main(int argc, char **argv)
{
    // Comes before the application object and the tests, so that nothing has looked up the user's
    // directories yet.
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvRecordingScheduler t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_iptv_recording_scheduler.moc"
