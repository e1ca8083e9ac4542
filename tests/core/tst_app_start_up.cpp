// The app's start-up without any screen: the services that must run whatever screen is
// shown, and the notice about preferences that could not be read.
#include "app_main.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "core/preferences.h"
#include "core/ui/snack_bar_service.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestAppStartUp : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Test mode sends QStandardPaths to separate test locations, so services started below stay
    // out of the user's own settings and data folders. It has to be on before any of them asks for
    // a path.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A programme scheduled in an earlier run is recorded although no player screen was ever made.
    void schedulerRunsWithoutThePlayerScreen()
    {
        // The stream never ends by itself, so the recording can stop only because the test stops
        // it. Each chunk is 1880 bytes, the length of ten 188-byte transport stream packets, and
        // 'G' (0x47) is the packet sync byte, so a sync byte stands wherever a packet could begin.
        LoopbackHttpServer stream([](const LoopbackRequest &) {
            LoopbackResponse r;
            r.headers = {{"Content-Type", "video/mp2t"}};
            r.chunks = {QByteArray(1880, 'G')};
            r.chunkIntervalMs = 20;
            r.endless = true;
            return r;
        });
        ScheduledRecording s;
        s.channelName = "News";
        s.programTitle = "Evening";
        s.streamUrl = stream.baseUrl() + "/live.ts";
        // Now lies inside the programme: it began a minute ago and has an hour left, so the
        // recording is due at once and cannot run out during the test.
        s.startTime = QDateTime::currentDateTime().addSecs(-60);
        s.endTime = QDateTime::currentDateTime().addSecs(3600);
        // The id is built from the channel, title and start time, so those fields must be set
        // first.
        s.id = ScheduledRecording::makeId(s.channelName, s.programTitle, s.startTime);
        {
            // The inner scope destroys this store, which writes its pending changes, before the
            // shared instance opens the same file.
            Preferences stored(m_dir.filePath("preferences.json"));
            stored.setStringList(PreferenceKeys::scheduledRecordings, {QString::fromUtf8(s.toJsonText())});
            stored.setString(PreferenceKeys::customRecordingsPath, m_dir.filePath("recordings"));
        }
        Preferences::resetInstance(m_dir.filePath("preferences.json"));

        LogCapture log;
        // The services start only after the shared preferences point at the prepared file, because
        // the scheduler takes its schedules from there: one was stored, one is reported active.
        AppMain::startServices();
        QVERIFY(log.contains("[IPTV Recording Scheduler] Initialized. Active schedules: 1"));
        QCOMPARE(IptvRecordingScheduler::instance().schedules().size(), 1);
        // The scheduler's own clock ticks: the recording starts on a tick.
        QVERIFY(waitUntil([] { return IptvRecorder::instance().isRecording(); }, 60000));
        QCOMPARE(IptvRecorder::instance().currentChannelName(), QStringLiteral("News"));
        // Removing the schedule must also stop the recording already running for it; nothing else
        // here asks the recorder to stop.
        IptvRecordingScheduler::instance().removeSchedule(s.id);
        QVERIFY(waitUntil([] { return !IptvRecorder::instance().isRecording(); }, 30000));
        // Started once per process.
        log.clear();
        // With the log emptied, a second "Initialized" line could only come from this second call.
        AppMain::startServices();
        QVERIFY(!log.contains("Initialized"));
    }

    // Preferences that exist but cannot be read: the first screen shows a notice.
    void unreadablePreferencesAreNoticed_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("noticed");
        QTest::newRow("readable") << QByteArray("{\"iptv_lang\":\"fr\"}") << false;
        QTest::newRow("unreadable") << QByteArray("{\"iptv_lang\":") << true;
    }
    void unreadablePreferencesAreNoticed()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, noticed);
        // Each row has a file of its own, named by its tag, such as notice-readable.json, so no
        // row meets another's content.
        const QString path = m_dir.filePath(QStringLiteral("notice-%1.json").arg(QTest::currentDataTag()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Preferences::resetInstance(path);
        // The notice service is shared by all rows, so a changed serial, not the text, tells
        // whether this call showed a notice.
        const int before = SnackBarService::instance()->serial();
        AppMain::showStartNotices();
        QCOMPARE(SnackBarService::instance()->serial() != before, noticed);
        if (noticed)
            QVERIFY(SnackBarService::instance()->text().contains("preferencias"));
        // Changing a preference tempts the store to write. For the unreadable row the file must
        // still hold its exact bytes; the readable one may rightly change, so its content isn't
        // compared.
        Preferences::instance().setString(PreferenceKeys::language, "de");
        Preferences::resetInstance(m_dir.filePath("other.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (noticed)
            QCOMPARE(f.readAll(), content);
    }
};

QTEST_GUILESS_MAIN(TestAppStartUp)
#include "tst_app_start_up.moc"
