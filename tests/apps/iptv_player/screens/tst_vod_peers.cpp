// The on-demand side against real peers on loopback, through the real screen and its one main
// player (libmpv without picture on the offscreen platform): a film resumes at its second and
// the catalogue offers it again; a download plays directly and through the LAN proxy, seeks by
// ranges, keeps its resume point under its file path and is deleted; a recording file is
// listed, played and deleted; a running schedule's recording stops when it is cancelled.
#include "app_test.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/player/vod/stored_items_model.h"
#include "apps/iptv_player/screens/player/vod/vod_progress.h"
#include "apps/iptv_player/services/iptv_download_manager.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "apps/iptv_player/services/offline_media_folders.h"
#include "core/utils/iptv_local_proxy.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/navigation/navigator.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "media/mpv_playback_engine.h"
#include "player_area/screen_media_server.h"
#include "player_test_support.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QtTest/QtTest>

using S = IptvPlayerScreenState;

namespace {
// Invalid until the schedule test sets it; up to then the clock lambda in VodPeersSetUp returns
// the real time.
QDateTime g_now; // the scheduler's clock

// Builds a catalogue entry in the category "Cine", which the download test chooses by that name.
IptvChannelModel film(const QString &name, const QString &url, const QString &type = IptvChannelModel::kTypeMovies)
{
    IptvChannelModel c;
    c.name = name;
    c.streamUrl = url;
    c.category = QStringLiteral("Cine");
    c.type = type;
    return c;
}
} // namespace

class TestVodPeers : public QObject
{
    Q_OBJECT
    QQuickView *m_view = nullptr;
    // The recording test puts its file here, and the preference set in initTestCase points the
    // recordings list at it. The folder is removed with the test object.
    QTemporaryDir m_recordings;
    // A member and not a local, so that cleanupTestCase can still stop ffmpeg when the schedule
    // test fails halfway.
    QProcess m_liveHls;

    QQuickItem *screenItem() { return topPageNamed(m_view, QLatin1String("IptvPlayerScreen")); }
    // Looked up afresh at each call, and null while the player screen is not the top page.
    // initTestCase waits for it before the tests rely on it.
    S *state() { return screenItem() ? screenItem()->property("screenState").value<S *>() : nullptr; }
    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    // Null while there is no item named mainPlayer, so the first test waits for it before it reads
    // a position.
    IptvVideoPlayerState *engine()
    {
        QQuickItem *player = find("mainPlayer");
        return player ? player->property("playerState").value<IptvVideoPlayerState *>() : nullptr;
    }
    // Returns the addresses that have a saved point, by cutting the prefix off the matching
    // preference keys.
    QStringList progressKeys()
    {
        QStringList keys;
        for (const QString &k : Preferences::instance().allKeys())
            if (k.startsWith(VodProgress::kKeyPrefix))
                keys << k.mid(VodProgress::kKeyPrefix.size());
        return keys;
    }
    // Closing is confirmed with a retry. QTRY_VERIFY returns only from this helper: a failure
    // marks the test as failed, but the caller carries on.
    void closeThePlayer()
    {
        state()->videoclub()->closePlayer(false);
        QTRY_VERIFY(!state()->videoclub()->isVodPlayerOpen());
    }

private slots:
    void initTestCase()
    {
        // The clips' folder and addresses are built from this server, so it has to be up first;
        // VodPeersSetUp sets the pointer.
        QVERIFY(g_media && g_media->ok());
        QVERIFY(m_recordings.isValid());
        const QString vod = g_media->dir() + QStringLiteral("/vod");
        QVERIFY(QDir().mkpath(vod));
        // Plain MP4s with their index at the end: seeking needs ranges.
        QVERIFY(PlayerTest::makeClip(vod + QStringLiteral("/film.mp4"), 60));
        // The lengths leave room for the positions used later: the film is opened at second 30 of
        // 60, the copy is sought to second 20 of 40.
        QVERIFY(PlayerTest::makeClip(vod + QStringLiteral("/copy.mp4"), 40));
        Preferences::instance().setString(QStringLiteral("iptv_custom_recordings_path"), m_recordings.path());

        QVERIFY(showRootView(m_view, 1280, 720));
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(startUpListsSettled());
        // The state is copied, given the two titles and published whole. The tests find the titles
        // by index: 0 is the film to resume, 1 the copy to download.
        IptvState s = iptv.state();
        s.channels = {film(QStringLiteral("Película Larga"), g_media->base() + QStringLiteral("/vod/film.mp4")),
                      film(QStringLiteral("Copia Offline"), g_media->base() + QStringLiteral("/vod/copy.mp4"))};
        iptv.publishForTesting(s);
        Navigator::navigatorKey()->push(QmlModules::playerScreen(), {{"initialMode", "Movies"}});
        QTRY_VERIFY(state());
    }
    void cleanupTestCase()
    {
        // Waiting after the kill lets the process end before the QProcess member is destroyed.
        if (m_liveHls.state() != QProcess::NotRunning) {
            m_liveHls.kill();
            m_liveHls.waitForFinished();
        }
        delete m_view;
    }

    void filmResumesAndTheCatalogueOffersItAgain()
    {
        const IptvChannelModel title = iptvProvider().state().channels.at(0);
        state()->videoclub()->_playVod(title, 30);
        QTRY_VERIFY(engine());
        QTRY_VERIFY_WITH_TIMEOUT(engine()->position() >= 30, 60000);
        // The player saves the point as it plays (every 5 s).
        QTRY_VERIFY_WITH_TIMEOUT(Preferences::instance().getInt(VodProgress::kKeyPrefix + title.streamUrl).value_or(0) >= 30, 30000);

        // Closing reads the saved points again, which is why the continue row can offer the film
        // right afterwards.
        closeThePlayer();
        state()->liveList()->chooseCategory(QStringLiteral("Inicio"), false);
        QTRY_COMPARE(state()->videoclub()->continueWatching()->count(), 1);
        QTRY_VERIFY(find("continueCard0"));
        // At least 30 and not exactly 30, because playback went on between the saves.
        QVERIFY(state()->videoclub()->resumePointFor(title.streamUrl) >= 30);
    }

    void downloadPlaysDirectlyAndThroughTheProxyThenGoes()
    {
        VideoclubController *vod = state()->videoclub();
        RecordingsController *rec = state()->recordings();
        const IptvChannelModel title = iptvProvider().state().channels.at(1);
        state()->liveList()->chooseCategory(QStringLiteral("Cine"), false);
        // The download button acts on the selected title, and its label tells which state that
        // title is in.
        iptvProvider().selectChannel(title);
        QTRY_COMPARE(vod->downloadLabel(), QStringLiteral("Descargar Película"));
        vod->activateDownloadButton();
        // The file comes over HTTP from the loopback server, so the finished state gets up to 60 s
        // to appear.
        QTRY_VERIFY_WITH_TIMEOUT(vod->downloadState() == VideoclubController::DownloadState::Downloaded, 60000);
        QCOMPARE(vod->downloadLabel(), QStringLiteral("Descargado (Ver Offline)"));
        const QList<IptvChannelModel> downloads = IptvDownloadManager::instance().getDownloadedChannels();
        QCOMPARE(downloads.size(), 1);
        // For a downloaded entry streamUrl is the path of the local file. Playback, resume point
        // and deletion are all checked against this path below.
        const QString path = downloads.first().streamUrl;
        QVERIFY(QFile::exists(path));

        // "Descargado (Ver Offline)": the copy itself reaches the engine.
        vod->activateDownloadButton();
        QVERIFY(vod->isVodPlayerOpen());
        // The button that started the download now plays the copy: the active channel's address is
        // the file path itself, with no proxy in between.
        QCOMPARE(iptvProvider().state().activeChannel->streamUrl, path);
        QTRY_COMPARE(engine()->streamUrl(), path);
        QTRY_VERIFY_WITH_TIMEOUT(engine()->playing(), 30000);
        closeThePlayer();

        // The downloads list plays it through the LAN proxy's "/file"; a seek lands (ranges).
        state()->liveList()->setCurrentMode(S::kModeRecordings);
        // Tab 1 holds the downloads, tab 0 the recordings.
        rec->setRecordingsTab(1);
        QTRY_COMPARE(rec->downloadsModel()->count(), 1);
        rec->playDownload(0);
        QTRY_VERIFY(vod->isVodPlayerOpen());
        const QString proxied = iptvProvider().state().activeChannel->streamUrl;
        // The same file now has a loopback address with its path in the query, so the address
        // played differs from the one used above.
        QVERIFY2(proxied.startsWith(QStringLiteral("http://127.0.0.1:")) && proxied.contains(QStringLiteral("/file?path=")),
                 qPrintable(proxied));
        QTRY_COMPARE(engine()->streamUrl(), proxied);
        // The engine streams from the proxy but keeps its progress under the real path, which
        // stays the same when the proxy's address changes.
        QCOMPARE(engine()->progressKey(), path);
        QTRY_VERIFY_WITH_TIMEOUT(engine()->playing(), 30000);
        engine()->seekTo(20);
        QTRY_VERIFY_WITH_TIMEOUT(engine()->position() >= 20, 30000);
        // Its resume point is kept under the file path, never under the proxy's address.
        QTRY_VERIFY_WITH_TIMEOUT(Preferences::instance().getInt(VodProgress::kKeyPrefix + path).value_or(0) >= 20, 30000);
        for (const QString &key : progressKeys())
            QVERIFY2(!key.contains(QStringLiteral("/file?")), qPrintable(key));
        closeThePlayer();

        // Played again from the list (a new port and token), it starts at that point.
        const int saved = int(Preferences::instance().getInt(VodProgress::kKeyPrefix + path).value_or(0));
        // The saved second is read before this call, because playing the file again moves the
        // saved point on.
        rec->playDownload(0);
        QTRY_VERIFY(vod->isVodPlayerOpen());
        QCOMPARE(state()->playerArea()->startPositionSeconds(), saved);
        QTRY_VERIFY_WITH_TIMEOUT(engine()->position() >= saved, 30000);
        closeThePlayer();

        // Delete: the file and its entry go.
        rec->askDeleteDownload(0);
        // Asking only puts up the confirmation; it is the answer true that removes the file and
        // its entry.
        QCOMPARE(rec->confirmation().value("title").toString(), QStringLiteral("Eliminar Descarga"));
        rec->answerConfirmation(true);
        QTRY_COMPARE(rec->downloadsModel()->count(), 0);
        QVERIFY(!QFile::exists(path));
        QVERIFY(IptvDownloadManager::instance().getDownloadedChannels().isEmpty());
    }

    void recordingFileIsListedPlayedAndDeleted()
    {
        RecordingsController *rec = state()->recordings();
        // The part after the last underscore is a time in milliseconds since the epoch. The list
        // splits the file name into the name "News" and a date made from that number.
        const QString file = m_recordings.filePath(QStringLiteral("News_1700000000000.ts"));
        // A real MPEG-TS clip of ten seconds, since the engine has to play it and not merely list
        // it.
        QVERIFY(PlayerTest::ffmpeg(PlayerTest::patternAndTone(10) + PlayerTest::h264Aac() + QStringList{"-f", "mpegts", file}));
        state()->liveList()->setCurrentMode(S::kModeRecordings);
        rec->setRecordingsTab(0);
        // Sub-tab 0 lists the recorded files, sub-tab 1 the schedules.
        rec->setPvrSubTab(0);
        // The folder watcher notices the new file.
        QTRY_COMPARE(rec->archivedModel()->count(), 1);
        const QVariantMap row = rec->archivedModel()->get(0);
        QCOMPARE(row.value("name").toString(), QStringLiteral("News"));
        // The expected text goes through the same conversion to local time, so the check holds in
        // whatever time zone the machine is set to.
        QCOMPARE(row.value("dateText").toString(), QDateTime::fromMSecsSinceEpoch(1700000000000).toString(QStringLiteral("d/M/yyyy H:mm")));

        rec->playRecording(0);
        QTRY_VERIFY(state()->videoclub()->isVodPlayerOpen());
        // A recording reaches the engine by its absolute file path, unlike a download played from
        // its list, which goes through the proxy.
        QTRY_COMPARE(engine()->streamUrl(), QFileInfo(file).absoluteFilePath());
        QTRY_VERIFY_WITH_TIMEOUT(engine()->playing(), 30000);
        closeThePlayer();

        rec->askDeleteRecording(0);
        rec->answerConfirmation(true);
        QTRY_COMPARE(rec->archivedModel()->count(), 0);
        QVERIFY(!QFile::exists(file));
    }

    void cancellingARunningScheduleStopsItsRecording()
    {
        RecordingsController *rec = state()->recordings();
        IptvRecorder &recorder = IptvRecorder::instance();
        // A live HLS stream that ffmpeg keeps writing.
        const QString live = g_media->dir() + QStringLiteral("/onair");
        QVERIFY(QDir().mkpath(live));
        m_liveHls.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With -re ffmpeg reads its input at playing speed, so the 600 seconds of picture and tone
        // behave like a live stream instead of being written at once. Segments of about one second
        // and a playlist of five keep the stream short, and delete_segments removes the files that
        // drop out of it.
        m_liveHls.start(QStringLiteral("ffmpeg"),
                        QStringList{"-hide_banner", "-nostdin", "-v", "error", "-re"} + PlayerTest::patternAndTone(600)
                            + PlayerTest::h264Aac()
                            + QStringList{"-f", "hls", "-hls_time", "1", "-hls_list_size", "5", "-hls_flags", "delete_segments",
                                          live + QStringLiteral("/index.m3u8")});
        QVERIFY(m_liveHls.waitForStarted());
        // The playlist has to exist before the schedule is added, or the recorder would find
        // nothing at the address.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(live + QStringLiteral("/index.m3u8")), 30000);

        // On the scheduler's clock the programme is on now.
        g_now = QDateTime(QDate(2030, 5, 3), QTime(21, 0));
        ScheduledRecording s;
        s.channelName = QStringLiteral("Directo");
        s.programTitle = QStringLiteral("Noticias");
        s.streamUrl = g_media->base() + QStringLiteral("/onair/index.m3u8");
        // Started a minute ago and ending in an hour, so the programme is due as soon as it is
        // added.
        s.startTime = g_now.addSecs(-60);
        s.endTime = g_now.addSecs(3600);
        // The id joins channel, title and start time, so two showings of the same programme differ
        // by their start.
        s.id = s.channelName + QLatin1Char('_') + s.programTitle + QLatin1Char('_') + QString::number(s.startTime.toMSecsSinceEpoch());
        IptvRecordingScheduler::instance().addSchedule(s);
        state()->liveList()->setCurrentMode(S::kModeRecordings);
        rec->setRecordingsTab(0);
        rec->setPvrSubTab(1);
        QTRY_COMPARE(rec->scheduledModel()->count(), 1);
        // g_now is 21:00, so 60 s earlier gives 20:59 and 3600 s later gives 22:00. Day and month
        // carry no leading zero.
        QCOMPARE(rec->scheduledModel()->get(0).value("timeText").toString(), QStringLiteral("Directo  •  3/5/2030  •  20:59 - 22:00"));
        QTRY_VERIFY_WITH_TIMEOUT(recorder.isRecording(), 30000);
        QCOMPARE(recorder.currentChannelName(), QStringLiteral("Directo"));
        QTRY_VERIFY(rec->scheduledModel()->get(0).value("isLive").toBool());

        rec->askCancelSchedule(0);
        QCOMPARE(rec->confirmation().value("confirm").toString(), QStringLiteral("Cancelar Grabación"));
        rec->answerConfirmation(true);
        // No retry here: the recorder has to be idle and the schedule gone by the time the answer
        // returns. Only the list model may follow later.
        QVERIFY(!recorder.isRecording());
        QVERIFY(IptvRecordingScheduler::instance().schedules().isEmpty());
        QTRY_COMPARE(rec->scheduledModel()->count(), 0);
        m_liveHls.kill();
        m_liveHls.waitForFinished();
    }
};

// The start-up steps the tests need: the scheduler on the tests' clock, the LAN proxy's folders,
// the services; and the peers' server.
struct VodPeersSetUp
{
    // As a member it is constructed before the constructor's body runs, so the server is there
    // when the services start. It is destroyed after the destructor's body has cleared g_media, so
    // the pointer does not outlive it.
    ScreenMediaServer media;
    VodPeersSetUp()
    {
        // The clock is a function and not a fixed time, so a test that sets g_now moves the
        // scheduler to 2030 without setting it up again.
        IptvRecordingScheduler::instance().setSettings({[] { return g_now.isValid() ? g_now : QDateTime::currentDateTime(); }, 100});
        // Tells the proxy where to find the folders it serves. The function is handed over, not
        // its result, so the folders can be asked for later, when the tests have chosen theirs.
        IptvLocalProxy::_instance().setServedFoldersProvider(&OfflineMediaFolders::current);
        AppMain::startServices();
        g_media = &media;
    }
    ~VodPeersSetUp() { g_media = nullptr; }
};

int main(int argc, char **argv) { return runScreenTest<TestVodPeers, VodPeersSetUp>(argc, argv); }
#include "tst_vod_peers.moc"
