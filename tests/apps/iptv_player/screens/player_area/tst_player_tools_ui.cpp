// The player's tool rows and their dialogs on the assembled screen (offscreen, 1920×1080):
// ArrowRight from the channel list reaches the aspect button and the arrows walk both rows;
// the track dialog opens on its first row and a choice reaches the player; the sleep dialog
// starts and stops the countdown; the speed test runs through its dialog against a loopback
// server, and Back while it runs closes the dialog and drops the download; the Record button
// records a live ffmpeg HLS stream and its badge follows the recorder; the phone layout shows
// the channel list and its own tool row.
#include "../../services/recording_fixtures.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/navigation/directional_focus.h"
#include "core/navigation/navigator.h"
#include "core/preference_keys.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"
#include "loopback_http_server.h"
#include "media/mpv_playback_engine.h"
#include "quick_test_helpers.h"
#include "screen_media_server.h"
#include "test_helpers.h"
#include "app_test.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QtTest/QtTest>

using S = IptvPlayerScreenState;

class TestPlayerToolsUi : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    QQuickView *m_view = nullptr;
    Navigator *m_nav = Navigator::navigatorKey();

    QQuickItem *screenItem() { return topPageNamed(m_view, QLatin1String("IptvPlayerScreen")); }
    S *state() { return screenItem()->property("screenState").value<S *>(); }
    PlayerToolsController *tools() { return state()->playerTools(); }
    QQuickItem *player() { return screenItem()->property("mainPlayer").value<QQuickItem *>(); }
    IptvVideoPlayerState *playerState() { return player()->property("playerState").value<IptvVideoPlayerState *>(); }
    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    // The desktop pane's controls (the phone page holds controls of the same names).
    QQuickItem *desktop(const QString &name) { return findItemByName(find("playerAndEpg"), name); }
    QQuickItem *phone(const QString &name) { return findItemByName(find("mobileToolRow"), name); }
    QObject *popup(const char *name) { return screenItem()->findChild<QObject *>(QLatin1String(name)); }
    // Pop-up content lives in the window's overlay.
    QQuickItem *inPopup(const char *popupName, const QString &name)
    {
        auto *item = popup(popupName)->property("contentItem").value<QQuickItem *>();
        return findItemByName(item, name);
    }
    bool isOpen(const char *name) { return popup(name)->property("opened").toBool(); }
    bool isVisible(const char *name) { return popup(name)->property("visible").toBool(); }
    QString focusedName() { return focusedNameIn(m_view); }
    QString tooltip(QQuickItem *button) { return button->property("tooltip").toString(); }
    void key(Qt::Key k) { QTest::keyClick(m_view, k); }

    IptvChannelModel channel(const QString &name, const QString &category, const QString &path)
    {
        IptvChannelModel c;
        c.name = name;
        c.category = category;
        c.streamUrl = m_media.base() + path;
        return c;
    }

    void resize(int w, int h)
    {
        m_view->resize(w, h);
        QTRY_COMPARE(state()->viewWidth(), qreal(w));
        QTRY_COMPARE(state()->viewHeight(), qreal(h));
    }

    // Plays `name` from the list and waits until the player runs it.
    void play(const QString &name)
    {
        IptvNotifier &iptv = iptvProvider();
        for (const IptvChannelModel &c : iptv.state().channels)
            if (c.name == name)
                iptv.selectChannel(c);
        QTRY_VERIFY(iptv.state().activeChannel && iptv.state().activeChannel->name == name);
        QVERIFY(waitUntil([&] { return playerState()->player() != nullptr; }, 30000));
    }

    // A VOD HLS stream whose segments carry one video and two audio streams, English and
    // Spanish, their languages named in the segments' program table (as IPTV servers send them).
    // What the speed test downloads: `chunks` pieces of 100 kB, one every 5 ms, its length announced.
    static LoopbackResponse measuredDownload(int chunks)
    {
        LoopbackResponse answer;
        answer.headers = {{"Content-Length", QByteArray::number(chunks * 100000)}};
        for (int i = 0; i < chunks; ++i)
            answer.chunks.append(QByteArray(100000, 'x'));
        answer.chunkIntervalMs = 5;
        return answer;
    }
    // A channel playing, the speed test's dialog opened from its tool button against `server`,
    // focus on its start button.
    void openSpeedTestDialog(const LoopbackHttpServer &server)
    {
        qputenv("VIREMO_SPEEDTEST_URL", server.baseUrl().toUtf8());
        QTRY_VERIFY(iptvProvider().state().activeChannel);
        desktop("toolSpeedTest")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(isOpen("speedTestDialog"));
        QTRY_COMPARE(focusedName(), QString("speedTestStart"));
    }

    bool makeTwoAudioHls(const QString &name, int seconds)
    {
        QDir(m_media.dir()).mkpath(QStringLiteral("live"));
        const QString live = m_media.dir() + QStringLiteral("/live/");
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("ffmpeg"),
                {"-hide_banner", "-nostdin", "-y", "-v", "error",
                 "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(seconds),
                 "-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                 "-f", "lavfi", "-i", QStringLiteral("sine=frequency=660:sample_rate=48000:duration=%1").arg(seconds),
                 "-map", "0:v", "-map", "1:a", "-map", "2:a",
                 "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "64k",
                 "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=spa",
                 "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
                 "-hls_segment_filename", live + name + QStringLiteral("_%03d.ts"), live + name + QStringLiteral(".m3u8")});
        if (!p.waitForFinished(240000) || p.exitCode() != 0) {
            qWarning("ffmpeg failed: %s", p.readAll().constData());
            return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        QVERIFY(makeTwoAudioHls(QStringLiteral("uno"), 240));
        QVERIFY(showRootView(m_view, 1920, 1080));
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(startUpListsSettled());
        IptvState s = iptv.state();
        s.channels = {channel("Uno", "Cultura", "/live/uno.ts?token=abc"), channel("Vivo", "Cultura", "/live/vivo.m3u8"),
                      channel("Grabado", "Grabaciones", "/live/uno.m3u8")};
        iptv.publishForTesting(s);
        m_nav->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        QTRY_VERIFY(screenItem());
        resize(1920, 1080);
    }
    void cleanupTestCase() { delete m_view; }

    void arrowsWalkFromTheListThroughBothRows()
    {
        QVERIFY(!state()->canTakeFocus(PlayerFocus::Target::PlayerControls)); // no channel: no row
        play("Uno");
        QTRY_VERIFY(desktop("toolAspect") && desktop("toolAspect")->isVisible());
        QVERIFY(state()->canTakeFocus(PlayerFocus::Target::PlayerControls));
        QTRY_VERIFY(find("channelRow_0") && find("channelListView")->opacity() == 1.0);
        find("channelRow_0")->forceActiveFocus();
        key(Qt::Key_Right);
        QTRY_COMPARE(focusedName(), QString("toolAspect"));
        QVERIFY(desktop("toolAspect")->hasActiveFocus());

        // The aspect cycle by Enter: the tooltip names the shown aspect, the button is active while one is set.
        QCOMPARE(tooltip(desktop("toolAspect")), QString("Relación de Aspecto: Original"));
        const struct { const char *name; bool active; } cycle[] = {{"16:9", true}, {"4:3", true}, {"Ajustar", true}, {"Original", false}};
        for (const auto &step : cycle) {
            key(Qt::Key_Return);
            QCOMPARE(tooltip(desktop("toolAspect")), QStringLiteral("Relación de Aspecto: ") + QString::fromUtf8(step.name));
            QCOMPARE(desktop("toolAspect")->property("isActive").toBool(), step.active);
        }
        key(Qt::Key_Return); // 16:9 reaches the player
        QCOMPARE(player()->property("aspectRatio").toDouble(), 16.0 / 9.0);

        // The utility row, then the cast row.
        const QStringList walk = {"toolSleep", "toolFullscreen", "toolSpeedTest", "castButton", "toolRecord", "toolTracks"};
        for (const QString &name : walk) {
            key(Qt::Key_Right);
            QCOMPARE(focusedName(), name);
        }
        QCOMPARE(tooltip(desktop("castButton")), QString("Transmitir a TV (Cast / AirPlay)"));
        QCOMPARE(tooltip(desktop("toolRecord")), QString("Grabar transmisión localmente (PVR)"));
        QCOMPARE(tooltip(desktop("toolTracks")), QString("Pistas de Audio y Subtítulos"));
        QCOMPARE(tooltip(desktop("toolFullscreen")), QString("Pantalla Completa"));
        QCOMPARE(tooltip(desktop("toolSpeedTest")), QString("Diagnóstico de Red (Speed Test)"));
        for (qsizetype i = walk.size() - 2; i >= 0; --i) {
            key(Qt::Key_Left);
            QCOMPARE(focusedName(), walk[i]);
        }
        key(Qt::Key_Left);
        QCOMPARE(focusedName(), QString("toolAspect"));
        // Back to the original aspect for the tests after this one.
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Return);
        QCOMPARE(tooltip(desktop("toolAspect")), QString("Relación de Aspecto: Original"));

        // A recording channel has no Record button.
        play("Grabado");
        QTRY_VERIFY(!desktop("toolRecord")->isVisible());
        QVERIFY(desktop("castButton")->isVisible() && desktop("toolTracks")->isVisible());
        play("Uno");
        QTRY_VERIFY(desktop("toolRecord")->isVisible());
    }

    void trackDialogStartsOnItsFirstRowAndChoosesATrack()
    {
        play("Uno");
        // The engine lists "auto" and "no" first, then the stream's own two tracks, labelled by the
        // languages the segments carry. (A player that has just been made may still show the tracks
        // of the one before it: wait for it to play.)
        const QStringList audio{"auto", "no", "eng", "spa"};
        const QStringList subtitles{"auto", "no"};
        QVERIFY(waitUntil([&] {
            return playerState()->playing() && playerState()->position() > 1 && state()->playerArea()->audioTracks() == audio;
        }, 30000));
        QCOMPARE(state()->playerArea()->subtitleTracks(), subtitles);
        const QString second = audio[3];
        desktop("toolTracks")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(isOpen("trackSelectionDialog"));
        QTRY_COMPARE(focusedName(), QString("audioTrackRow_0"));
        // One row per label, and no other.
        for (int i = 0; i < audio.size(); ++i)
            QCOMPARE(inPopup("trackSelectionDialog", QStringLiteral("audioTrackRow_%1").arg(i))->property("label").toString(), audio[i]);
        for (int i = 0; i < subtitles.size(); ++i)
            QCOMPARE(inPopup("trackSelectionDialog", QStringLiteral("subtitleTrackRow_%1").arg(i))->property("label").toString(),
                     subtitles[i]);
        QVERIFY(!inPopup("trackSelectionDialog", QStringLiteral("audioTrackRow_%1").arg(audio.size())));
        QVERIFY(!inPopup("trackSelectionDialog", QStringLiteral("subtitleTrackRow_%1").arg(subtitles.size())));
        QVERIFY(!inPopup("trackSelectionDialog", "noAudioTracks")->isVisible());
        QVERIFY(!inPopup("trackSelectionDialog", "noSubtitleTracks")->isVisible());

        // The stream's second track: chosen, marked, sent to the player; the dialog stays open on that row.
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("audioTrackRow_3"));
        key(Qt::Key_Return);
        QCOMPARE(state()->playerArea()->_selectedAudioTrackText(), second);
        QCOMPARE(player()->property("selectedAudioTrack").toString(), second);
        QVERIFY(isOpen("trackSelectionDialog"));
        QCOMPARE(focusedName(), QString("audioTrackRow_3"));
        QVERIFY(inPopup("trackSelectionDialog", "audioTrackRow_3")->property("marked").toBool());
        QVERIFY(!inPopup("trackSelectionDialog", "audioTrackRow_2")->property("marked").toBool());

        // Down past the subtitle rows to "Aceptar", which closes it.
        for (int i = 0; i <= subtitles.size() && focusedName() != "trackDialogAccept"; ++i)
            key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("trackDialogAccept"));
        key(Qt::Key_Return);
        QTRY_VERIFY(!isVisible("trackSelectionDialog"));
        QCOMPARE(state()->playerArea()->_selectedAudioTrackText(), second);
        QTRY_COMPARE(focusedName(), QString("toolTracks")); // focus goes back to the button that opened it
    }

    void sleepDialogStartsAndStopsTheCountdown()
    {
        QTRY_VERIFY(iptvProvider().state().activeChannel);
        QQuickItem *sleep = desktop("toolSleep");
        QCOMPARE(tooltip(sleep), QString("Temporizador de apagado"));
        sleep->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(isOpen("sleepTimerDialog"));
        // Off: the "Desactivar temporizador" row is marked and takes focus.
        QTRY_COMPARE(focusedName(), QString("sleepRow_0"));
        QCOMPARE(inPopup("sleepTimerDialog", "sleepRow_0")->property("label").toString(), QString("Desactivar temporizador"));
        QVERIFY(inPopup("sleepTimerDialog", "sleepRow_0")->property("marked").toBool());
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("sleepRow_15"));
        QCOMPARE(inPopup("sleepTimerDialog", "sleepRow_15")->property("label").toString(), QString("15 minutos"));
        key(Qt::Key_Return);
        QTRY_VERIFY(!isVisible("sleepTimerDialog"));
        QTRY_COMPARE(focusedName(), QString("toolSleep"));
        QCOMPARE(tools()->sleepMinutesLeft(), std::optional<int>(15));
        QTRY_COMPARE(noticeTextIn(m_view), QString("La reproducción se detendrá en 15 minutos"));
        QCOMPARE(sleep->property("badgeText").toString(), QString("15m"));
        QVERIFY(sleep->property("isActive").toBool());
        QCOMPARE(tooltip(sleep), QString("Apagado en 15 min"));

        // Opened again: the running choice is marked and focused; the first row switches it off.
        sleep->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(isOpen("sleepTimerDialog"));
        QTRY_COMPARE(focusedName(), QString("sleepRow_15"));
        QVERIFY(!inPopup("sleepTimerDialog", "sleepRow_0")->property("marked").toBool());
        key(Qt::Key_Up);
        key(Qt::Key_Return);
        QTRY_VERIFY(!isVisible("sleepTimerDialog"));
        QVERIFY(!tools()->sleepMinutesLeft());
        QTRY_COMPARE(noticeTextIn(m_view), QString("Temporizador de apagado desactivado"));
        QCOMPARE(sleep->property("badgeText").toString(), QString());
        QVERIFY(!sleep->property("isActive").toBool());
    }

    void speedTestRunsThroughItsDialog()
    {
        LoopbackHttpServer server;
        QByteArray wanted;
        server.route("/__down", [&wanted](const LoopbackRequest &r) {
            wanted = r.target;
            return measuredDownload(50);
        });
        openSpeedTestDialog(server);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(inPopup("speedTestDialog", "speedTestMessage")->property("text").toString(),
                 QString("Pulsa \"Iniciar Test\" para medir tu velocidad."));
        QCOMPARE(inPopup("speedTestDialog", "speedTestLabel")->property("text").toString(), QString("Diagnóstico Final"));
        QCOMPARE(inPopup("speedTestDialog", "speedTestMbps")->property("text").toString(), QString("0.0"));

        key(Qt::Key_Return);
        QVERIFY(tools()->isSpeedTestRunning());
        QCOMPARE(inPopup("speedTestDialog", "speedTestLabel")->property("text").toString(), QString("Midiendo buffering..."));
        QVERIFY(!inPopup("speedTestDialog", "speedTestStart")->isVisible());
        QVERIFY(!inPopup("speedTestDialog", "speedTestClose")->isVisible());
        QVERIFY(waitUntil([&] { return !tools()->isSpeedTestRunning(); }, 30000));
        QCOMPARE(wanted, QByteArray("/__down?bytes=5000000"));
        QCOMPARE(tools()->speedTestReceivedBytes(), qint64(5000000));
        const QStringList verdicts = {PlayerToolsController::speedTestVerdict(30), PlayerToolsController::speedTestVerdict(12),
                                      PlayerToolsController::speedTestVerdict(5), PlayerToolsController::speedTestVerdict(1)};
        const QString message = inPopup("speedTestDialog", "speedTestMessage")->property("text").toString();
        QVERIFY2(verdicts.contains(message), qPrintable(message));
        QCOMPARE(inPopup("speedTestDialog", "speedTestMbps")->property("text").toString(),
                 QString::number(tools()->speedTestMbps(), 'f', 1));
        QCOMPARE(inPopup("speedTestDialog", "speedTestLabel")->property("text").toString(), QString("Diagnóstico Final"));
        // "Iniciar Test" is back and holds focus; the close button closes. Up finds it once
        // the returning buttons have been laid out (the next frame's polish).
        QTRY_COMPARE(focusedName(), QString("speedTestStart"));
        QQuickItem *close = inPopup("speedTestDialog", "speedTestClose");
        QQuickItem *start = inPopup("speedTestDialog", "speedTestStart");
        // (A control counts as a stop for the arrows once it is visible with a size.)
        QTRY_VERIFY(DirectionalFocus::isFocusable(close) && close->mapToScene({0, 0}).y() < start->mapToScene({0, 0}).y());
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QString("speedTestClose"));
        key(Qt::Key_Return);
        QTRY_VERIFY(!isVisible("speedTestDialog"));
        QTRY_COMPARE(focusedName(), QString("toolSpeedTest"));
        QCOMPARE(tools()->speedTestMessage(), message); // kept for the next opening
    }

    // Up pressed the moment the test ends, as the buttons come back, reaches "Cerrar" and stays
    // there: "Iniciar Test" takes focus as it returns, never later over the user's move.
    void upAsTheSpeedTestEndsStaysOnTheCloseButton()
    {
        LoopbackHttpServer server;
        server.route("/__down", [](const LoopbackRequest &) { return measuredDownload(2); });
        openSpeedTestDialog(server);
        if (QTest::currentTestFailed())
            return;
        QString afterUp;
        bool ended = false;
        const QMetaObject::Connection whenEnded = connect(tools(), &PlayerToolsController::speedTestChanged, this, [&] {
            if (ended || tools()->isSpeedTestRunning())
                return;
            ended = true;
            key(Qt::Key_Up); // the key is delivered, and the events it leaves behind run
            afterUp = focusedName();
        });
        key(Qt::Key_Return);
        QVERIFY(tools()->isSpeedTestRunning());
        QVERIFY(waitUntil([&] { return ended; }, 30000));
        disconnect(whenEnded);
        QCOMPARE(afterUp, QString("speedTestClose"));
        QCOMPARE(focusedName(), QString("speedTestClose"));
        key(Qt::Key_Return);
        QTRY_VERIFY(!isVisible("speedTestDialog"));
        QTRY_COMPARE(focusedName(), QString("toolSpeedTest"));
    }

    void backWhileTheSpeedTestRunsClosesAndAbandonsIt()
    {
        LoopbackHttpServer server;
        server.route("/__down", [](const LoopbackRequest &) {
            LoopbackResponse answer;
            answer.chunks = {QByteArray(20000, 'x')};
            answer.chunkIntervalMs = 20;
            answer.endless = true;
            return answer;
        });
        qputenv("VIREMO_SPEEDTEST_URL", server.baseUrl().toUtf8());
        desktop("toolSpeedTest")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(isOpen("speedTestDialog"));
        QTRY_COMPARE(focusedName(), QString("speedTestStart"));
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return tools()->speedTestReceivedBytes() > 0; }, 20000));
        QVERIFY(tools()->isSpeedTestRunning());

        key(Qt::Key_Escape);
        QTRY_VERIFY(!isVisible("speedTestDialog"));
        QVERIFY(!tools()->isSpeedTestRunning());
        QVERIFY(!state()->isExitDialogOpen()); // Back closed the dialog, not the screen
        const qint64 received = tools()->speedTestReceivedBytes();
        QTest::qWait(300); // the dropped download brings nothing more
        QCOMPARE(tools()->speedTestReceivedBytes(), received);

        // Reopened: the last values, not running, "Iniciar Test" back.
        desktop("toolSpeedTest")->forceActiveFocus();
        key(Qt::Key_Return);
        QTRY_VERIFY(isOpen("speedTestDialog"));
        QCOMPARE(inPopup("speedTestDialog", "speedTestLabel")->property("text").toString(), QString("Diagnóstico Final"));
        QTRY_COMPARE(focusedName(), QString("speedTestStart"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!isVisible("speedTestDialog"));
    }

    void recordButtonRecordsALiveStream()
    {
        // The recordings folder: a temporary one.
        QTemporaryDir folder;
        Preferences::instance().setString(PreferenceKeys::customRecordingsPath, folder.path());
        // A live source: ffmpeg writes a sliding HLS window in real time, then ends it.
        QProcess ffmpeg;
        ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
        const QString live = m_media.dir() + QStringLiteral("/live/");
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-hide_banner", "-nostdin", "-y", "-v", "error", "-re",
                      "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=16",
                      "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=16",
                      "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac",
                      "-f", "hls", "-hls_time", "2", "-hls_list_size", "5", "-hls_flags", "delete_segments",
                      "-hls_segment_filename", live + "vivo_%03d.ts", live + "vivo.m3u8"});
        QVERIFY(ffmpeg.waitForStarted());
        QVERIFY(waitUntil([&] { return QFile::exists(live + "vivo.m3u8"); }, 20000));
        play("Vivo");

        QQuickItem *record = desktop("toolRecord");
        record->forceActiveFocus();
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return tools()->isRecording(); }, 20000));
        QTRY_VERIFY(desktop("recordingBadge"));
        QCOMPARE(record->property("icon").toString(), QString("stop"));
        QVERIFY(record->property("isActive").toBool());
        QVERIFY(waitUntil([&] { return tools()->recordingElapsed() >= QStringLiteral("00:03"); }, 20000));
        QCOMPARE(tooltip(record), QStringLiteral("Detener grabación: ") + tools()->recordingElapsed());

        // Stop: a file ffprobe reads as MPEG-TS, and the badge goes.
        key(Qt::Key_Return);
        QTRY_VERIFY(!tools()->isRecording());
        QTRY_VERIFY(!desktop("recordingBadge"));
        QTRY_COMPARE(noticeTextIn(m_view), QString("Grabación guardada con éxito en local"));
        const QStringList files = IptvRecorder::instance().getRecordings();
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].startsWith(folder.path()));
        QString why;
        QVERIFY2(ffprobeSaysMpegTs(files[0], nullptr, &why), qPrintable(why));

        // Again, until the source ends: the badge goes with the recording.
        key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return tools()->isRecording(); }, 20000));
        QVERIFY(ffmpeg.waitForFinished(60000));
        QVERIFY(waitUntil([&] { return !IptvRecorder::instance().isRecording(); }, 30000));
        QTRY_VERIFY(!tools()->isRecording());
        QTRY_VERIFY(!desktop("recordingBadge"));
        QCOMPARE(record->property("icon").toString(), QString("record"));
        Preferences::instance().remove(PreferenceKeys::customRecordingsPath);
    }

    void phoneShowsTheListAndItsToolRow()
    {
        play("Uno");
        resize(500, 800);
        QCOMPARE(state()->layoutKind(), S::LayoutKind::Phone);
        QTRY_VERIFY(find("mobileChannelList") && find("mobileChannelList")->isVisible());
        QTRY_COMPARE(find("mobileChannelList")->property("count").toInt(), 2); // the two of "Cultura"
        QTRY_VERIFY(phone("toolAspect") && phone("toolAspect")->isVisible());
        for (const char *name : {"toolSleep", "toolFullscreen", "toolSpeedTest", "castButton", "toolRecord", "toolTracks"})
            QVERIFY2(phone(name) && phone(name)->isVisible(), name);
        QVERIFY(find("mobileToolRow")->height() > 0);
        // The phone row answers taps; the desktop row does not claim the list's ArrowRight here.
        QQuickItem *aspect = phone("toolAspect");
        QTest::mouseClick(m_view, Qt::LeftButton, {}, aspect->mapToScene(QPointF(aspect->width() / 2, aspect->height() / 2)).toPoint());
        QTRY_COMPARE(tooltip(aspect), QString("Relación de Aspecto: 16:9"));
        QVERIFY(!state()->canTakeFocus(PlayerFocus::Target::PlayerControls));
        state()->chooseAspectRatio(std::nullopt);
        resize(1920, 1080);
        QTRY_VERIFY(state()->canTakeFocus(PlayerFocus::Target::PlayerControls));
    }
};

int main(int argc, char **argv)
{
    qputenv("VIREMO_SPEEDTEST_URL", "http://127.0.0.1:9");
    return runScreenTest<TestPlayerToolsUi>(argc, argv);
}
#include "tst_player_tools_ui.moc"
