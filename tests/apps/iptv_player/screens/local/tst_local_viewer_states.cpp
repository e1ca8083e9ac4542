// The local viewers' states without a display: the slideshow's timing on a clock the
// test advances, the overlay's auto-hide, the video screen's error path, the music
// player on real files through libmpv (null audio output), and local files that
// carry the video site's name.
#include "apps/iptv_player/screens/local/iptv_local_audio_screen_state.h"
#include "apps/iptv_player/screens/local/iptv_local_image_screen_state.h"
#include "apps/iptv_player/screens/local/iptv_local_player_screen_state.h"
#include "apps/iptv_player/screens/local/iptv_local_slideshow_screen_state.h"
#include "apps/iptv_player/screens/local/local_screen_clock.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/navigation/navigator.h"
#include "core/platform/system_ui_mode.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/pwa_helper.h"
#include "fake_screen_saver.h"
#include "local_media_fixtures.h"
#include "manual_clock.h"
#include "media/media_engine_init.h"
#include "media/mpv/mpv_names.h"
#include "media/mpv_playback_engine.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest>

// Drives the viewer states directly, standing in for the QML views: a test builds a state, sets
// its parameters, calls componentComplete() and then plays the part of the pager, the keyboard,
// the engine or the navigator. Slideshow and overlay tests step a manual clock to the exact
// millisecond, while the libmpv tests wait in real time with generous limits. The navigator, the
// system UI mode and the snack bar are shared by the whole process, so a test brings the stack or
// request list to a known start, or counts signals with its own spy, before it compares. The media
// files are made once and only read afterwards.
class TestLocalViewerStates : public QObject
{
    Q_OBJECT
    LocalMediaFixtures media;
    FakeScreenSaver screenSaver;
    // Holds whether the fake screen saver could be installed. The sleep-inhibition checks run only
    // when it is true, so the rest of each test still counts on a machine without a bus.
    bool haveBus = false;
    // Shared with LocalScreenClock: the test keeps this handle to advance the same clock that the
    // states' timers run on.
    std::shared_ptr<ManualClock> clock;
    Navigator *nav = Navigator::navigatorKey();

    // The browser under the viewer, as the navigator sees it.
    void openOverBrowser(const QUrl &viewer)
    {
        // Clearing the stack first makes the depth 2 with the viewer open and 1 once it has
        // closed, whatever an earlier test left behind.
        nav->pushAndRemoveAll(QmlModules::localMediaScreen());
        nav->push(viewer);
    }

    // A page view that lands at once on every page it is asked for.
    struct Pager
    {
        QList<QList<int>> requests; // index, duration, easing
    };
    static std::shared_ptr<Pager> attachPager(IptvLocalSlideshowScreenState &s)
    {
        auto pager = std::make_shared<Pager>();
        // The handler reports the page back within the signal, so currentIndex() is already up to
        // date when the next tick inside the same clock->advance() picks its page. The lambda
        // shares ownership of the pager, and the connection ends with the state because the state
        // is also the context object.
        QObject::connect(&s, &IptvLocalSlideshowScreenState::pageRequested, &s, [pager, &s](int i, int ms, int easing) {
            pager->requests << QList<int>{i, ms, easing};
            s._onPageChanged(i);
        });
        return pager;
    }
    // Builds /pics/0.jpg, /pics/1.jpg and so on. The files need not exist, as the slideshow tests
    // look only at indexes, texts and URLs.
    static QStringList pictures(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << QStringLiteral("/pics/%1.jpg").arg(i);
        return out;
    }

private slots:
    void initTestCase()
    {
        MediaEngineInit::ensureInitialized();
        QVERIFY(media.dir.isValid());
        // The result is kept rather than verified, so a missing bus skips a few checks instead of
        // failing the whole run.
        haveBus = screenSaver.install();
        QVERIFY(media.makeVideo("youtube.com - clip.mp4"));
        QVERIFY(media.makeAudio("song.mp3"));
        QVERIFY(media.makeAudio("song.flac"));
        // Plain text under an audio extension: the file exists and has a plausible name, so only
        // its content can make the engine refuse it.
        QVERIFY(media.writeText("notes.mp3"));
    }
    void init()
    {
        // Qt Test calls this before each test function and each data row, so a state never sees
        // time or timers left over from another test. The clock has to be in place before the test
        // body creates its state.
        clock = std::make_shared<ManualClock>();
        LocalScreenClock::setForTesting(clock);
    }
    // Runs after a failed test as well, so the manual clock does not stay installed past the test
    // that used it.
    void cleanup() { LocalScreenClock::setForTesting(nullptr); }

    void slideshowAdvancesAndWrapsBothWays()
    {
        IptvLocalSlideshowScreenState s;
        s.setImagePaths(pictures(3));
        s.setFolderName("Vacaciones");
        auto pager = attachPager(s);
        s.componentComplete();
        QCOMPARE(s.counterText(), QString("Carpeta: Vacaciones (1 / 3)"));
        QVERIFY(s.isPlaying());
        QCOMPARE(s.intervalSeconds(), 5);

        // Tests both sides of the 5 s boundary: nothing at 4999 ms, one request at 5000 ms.
        clock->advance(4999);
        QCOMPARE(pager->requests.size(), 0);
        clock->advance(1);
        // An automatic step is a slow 1200 ms move. The 800 ms used by previous() below is what
        // tells a manual step from a tick in the recorded requests.
        QCOMPARE(pager->requests.last(), (QList<int>{1, 1200, int(QEasingCurve::InOutCubic)}));
        // Two more ticks fall into these 10 s, which with the first makes three requests.
        clock->advance(10000);
        QCOMPARE(s.currentIndex(), 0); // 1 -> 2 -> back to the first
        QCOMPARE(pager->requests.size(), 3);

        // Stepping back from index 0 wraps to index 2. The counter text is one-based, so it then
        // reads 3 / 3.
        s.previous(); // from the first to the last
        QCOMPARE(pager->requests.last(), (QList<int>{2, 800, int(QEasingCurve::OutCubic)}));
        QCOMPARE(s.counterText(), QString("Carpeta: Vacaciones (3 / 3)"));
        s.next();
        QCOMPARE(s.currentIndex(), 0);
    }

    void pauseChooseIntervalResume()
    {
        IptvLocalSlideshowScreenState s;
        s.setImagePaths(pictures(4));
        auto pager = attachPager(s);
        s.componentComplete();

        // Paused: no advance; 12 s chosen meanwhile; the first advance 12 s after resuming.
        clock->advance(2000);
        s._togglePlay();
        QVERIFY(!s.isPlaying());
        // Choosing a speed must not restart a paused show: the 60 s that follow would hold five 12
        // s intervals, yet no request may come.
        s._setSpeed(12);
        clock->advance(60000);
        QCOMPARE(pager->requests.size(), 0);
        // Resuming starts a full interval. The 2 s that had run before the pause are not credited,
        // so the tick comes at 12000 ms and not at 10000 ms.
        s._togglePlay();
        clock->advance(11999);
        QCOMPARE(pager->requests.size(), 0);
        clock->advance(1);
        QCOMPARE(pager->requests.size(), 1);

        // 3 s chosen while playing: the next advance 3 s after the choice.
        clock->advance(5000);
        // 5 s of the 12 s interval have passed here. The choice drops them and starts a new 3 s
        // interval, instead of waiting out the remaining 7 s.
        s._setSpeed(3);
        clock->advance(2999);
        QCOMPARE(pager->requests.size(), 1);
        clock->advance(1);
        QCOMPARE(pager->requests.size(), 2);

        // Next just before a tick leaves the tick on its schedule.
        clock->advance(2900);
        // 2900 ms into a 3 s interval, the manual step adds a request but leaves the timer alone,
        // so the tick still comes 100 ms later.
        s.next();
        QCOMPARE(pager->requests.size(), 3);
        clock->advance(100);
        QCOMPARE(pager->requests.size(), 4);
        // A duration of 1200 proves that the fourth request came from the tick and not from a
        // manual step.
        QCOMPARE(pager->requests.at(3).at(1), 1200);

        // An interval that is not offered changes nothing.
        s._setSpeed(7);
        QCOMPARE(s.intervalSeconds(), 3);
    }

    void onePictureAndNoPicture()
    {
        IptvLocalSlideshowScreenState one;
        one.setImagePaths(pictures(1));
        one.setFolderName("Solo");
        auto pager = attachPager(one);
        // With a single picture both directions wrap onto index 0. One tick, one next() and one
        // previous() therefore give three requests, each for page 0.
        one.componentComplete();
        clock->advance(5000);
        one.next();
        one.previous();
        QCOMPARE(pager->requests.size(), 3);
        for (const auto &r : pager->requests)
            QCOMPARE(r.first(), 0);
        QCOMPARE(one.counterText(), QString("Carpeta: Solo (1 / 1)"));

        // An empty list has no index to wrap to, so neither the timer (20 s is four default
        // intervals) nor the manual steps may ask for a page.
        IptvLocalSlideshowScreenState none;
        auto nonePager = attachPager(none);
        none.componentComplete();
        clock->advance(20000);
        none.next();
        none.previous();
        QCOMPARE(nonePager->requests.size(), 0);
    }

    void onlyTheShownPageAndItsNeighboursDecode()
    {
        IptvLocalSlideshowScreenState s;
        s.setImagePaths(pictures(200));
        // Near means the shown page or one step either side, counted around the ends: with 200
        // pictures, page 0 has the neighbours 1 and 199. The index itself is not wrapped, so -1
        // and 200 are refused although 199 and 0 would be near.
        struct Case { int index, shown; bool near; };
        const Case cases[] = {{0, 0, true}, {1, 0, true}, {199, 0, true}, {2, 0, false}, {100, 0, false},
                              {198, 199, true}, {0, 199, true}, {1, 199, false}, {-1, 0, false}, {200, 0, false}};
        for (const Case &c : cases)
            QVERIFY2(s.isNearShown(c.index, c.shown) == c.near, qPrintable(QString("%1 near %2").arg(c.index).arg(c.shown)));
        // Names with "#", "?" and "%" stay names.
        s.setImagePaths({"/pics/a#1 50%?.jpg"});
        // Parsed as URL text, "#" would begin a fragment, "?" a query and "%" an escape. The path
        // must survive the round trip unchanged, with an empty fragment.
        QCOMPARE(s.pictureUrl(0).toLocalFile(), QString("/pics/a#1 50%?.jpg"));
        QCOMPARE(s.pictureUrl(0).fragment(), QString());
    }

    void closingStopsEveryTimerAndLetsTheDisplaySleep()
    {
        // Drops what earlier tests requested, so the two entries compared further down come from
        // this slideshow alone.
        SystemUiMode::instance()->clearRequestsForTesting();
        openOverBrowser(QmlModules::localSlideshowScreen());
        auto s = std::make_unique<IptvLocalSlideshowScreenState>();
        s->setImagePaths(pictures(3));
        auto pager = attachPager(*s);
        s->componentComplete();
        QCOMPARE(SystemUiMode::instance()->mode(), SystemUiMode::kImmersiveSticky);
        // Polled rather than compared at once, because the request travels over the bus.
        if (haveBus)
            QTRY_COMPARE(screenSaver.active.size(), 1);

        nav->pop(); // Escape, the back button or an error: the page leaves the stack
        // The state object is still alive here: it has to stop its timers in response to the page
        // leaving the stack, not in its destructor.
        QVERIFY(!s->isSlideTimerRunning());
        QVERIFY(!s->controls()->isTimerRunning());
        clock->advance(60000);
        QCOMPARE(pager->requests.size(), 0);
        QCOMPARE(SystemUiMode::instance()->requests(),
                 (QStringList{SystemUiMode::kImmersiveSticky, SystemUiMode::kEdgeToEdge}));
        if (haveBus)
            QTRY_COMPARE(screenSaver.active.size(), 0);
        // Destruction must not release a second time: the request list stays at one immersive and
        // one edge-to-edge entry.
        s.reset(); // the view goes later: nothing more happens
        QCOMPARE(SystemUiMode::instance()->requests().size(), 2);
    }

    void controlsHideAfterFourSecondsAndComeBackOnKeyDown()
    {
        IptvLocalImageScreenState s;
        // No fixture creates this file. The overlay's timing does not depend on a picture being
        // loaded.
        s.setPath(media.path("none.png"));
        s.componentComplete();
        LocalOverlayControls *c = s.controls();
        QVERIFY(c->showControls());
        clock->advance(3999);
        QVERIFY(c->showControls());
        clock->advance(1);
        QVERIFY(!c->showControls());

        // Each row feeds one key event to hidden controls and gives the expected answer and
        // whether the controls show right after it. Only a fresh press may show them or close the
        // page.
        struct Case { bool pressed; int key; bool repeat; LocalOverlayControls::KeyAnswer answer; bool shows; };
        const Case cases[] = {
            {false, Qt::Key_Right, false, LocalOverlayControls::Ignored, false},  // release
            {true, Qt::Key_Right, true, LocalOverlayControls::Ignored, false},    // auto-repeat
            {false, Qt::Key_Escape, false, LocalOverlayControls::Ignored, false},
            {true, Qt::Key_Escape, true, LocalOverlayControls::Swallowed, false}, // a held Escape closes one page
            {true, Qt::Key_Right, false, LocalOverlayControls::Ignored, true},    // arrows go on to move focus
            {true, Qt::Key_Escape, false, LocalOverlayControls::Close, true},
            {true, Qt::Key_Back, false, LocalOverlayControls::Close, true},
        };
        for (const Case &k : cases) {
            // Longer than the 4 s limit, so controls shown by the preceding row are hidden again
            // before this one begins.
            clock->advance(5000);
            QVERIFY(!c->showControls());
            QCOMPARE(c->keyEvent(k.pressed, k.key, k.repeat), k.answer);
            QCOMPARE(c->showControls(), k.shows);
        }
        // Each key-down restarts the 4 s.
        clock->advance(3000);
        c->keyEvent(true, Qt::Key_Up, false);
        clock->advance(3000);
        QVERIFY(c->showControls());
        clock->advance(1000);
        QVERIFY(!c->showControls());

        // A tap shows them (4 s again); a second tap hides them at once.
        c->tap();
        QVERIFY(c->showControls());
        c->tap();
        QVERIFY(!c->showControls());
        c->tap();
        clock->advance(3999);
        QVERIFY(c->showControls());
        clock->advance(1);
        QVERIFY(!c->showControls());
    }

    void zoomStopsAtHalfAndFourTimes()
    {
        IptvLocalImageScreenState s;
        struct Case { double asked, got; };
        // Requests are clamped to the range 0.5 to 4, so 9 gives 4 and even a negative value gives
        // 0.5.
        const Case cases[] = {{1.5, 1.5}, {9, 4}, {4.01, 4}, {0.2, 0.5}, {0.5, 0.5}, {-3, 0.5}};
        for (const Case &c : cases) {
            s.setZoom(c.asked);
            QCOMPARE(s.zoom(), c.got);
        }
        s.setZoom(3);
        // The upper limit holds for relative steps too: twenty enlargements from 3 stop at 4
        // instead of growing on.
        for (int i = 0; i < 20; ++i)
            s.zoomBy(1.2);
        QCOMPARE(s.zoom(), 4.0);
        // "%20" is part of the file's name here and must not turn into a space.
        s.setPath("/pics/a#b%20c.png");
        QCOMPARE(s.source().toLocalFile(), QString("/pics/a#b%20c.png"));
    }

    void videoErrorShowsOneNoticeAndClosesOnce()
    {
        openOverBrowser(QmlModules::localPlayerScreen());
        // Confirms the starting depth, so that 1 at the end proves exactly one page was closed.
        QCOMPARE(nav->depth(), 2);
        IptvLocalPlayerScreenState s;
        s.setPath(media.path("notes.mp3"));
        s.componentComplete();
        if (haveBus)
            QTRY_COMPARE(screenSaver.active.size(), 1);
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        // The handler is called by hand, so the test does not wait for an engine to fail. The
        // first call posts the notice and closes the page; if the next two closed again, they
        // would take the browser off the stack.
        s._onError();
        s._onError();
        s._onError();
        QCOMPARE(notices.count(), 1);
        QCOMPARE(SnackBarService::instance()->text(), QString("Error al reproducir el archivo local."));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QCOMPARE(nav->depth(), 1);
        if (haveBus)
            QTRY_COMPARE(screenSaver.active.size(), 0);
    }

    void errorAfterLeavingClosesNothingElse()
    {
        openOverBrowser(QmlModules::localPlayerScreen());
        IptvLocalPlayerScreenState s;
        s.componentComplete();
        s.close(); // Escape
        QCOMPARE(nav->depth(), 1);
        // The spy starts after close(), so it counts only what the late error causes, which must
        // be nothing.
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        s._onError(); // the engine's error arrives while the page is leaving
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(notices.count(), 0);
    }

    void localFilesNeverTakeTheVideoSitePath()
    {
        struct Case { QString url; bool site; };
        // A plain path and a file URL are local whatever their name contains, and the scheme is
        // matched without regard to case. The site's name counts only in addresses that are not
        // local.
        const Case cases[] = {
            {media.path("youtube.com - clip.mp4"), false},
            {QUrl::fromLocalFile(media.path("youtube.com - clip.mp4")).toString(), false},
            {"FILE:///home/u/youtu.be.mkv", false},
            {"https://www.youtube.com/watch?v=abc", true},
            {"https://youtu.be/abc", true},
            {"youtube://video/abc", true},
            {"http://host/live/youtube.com.ts", true}, // a remote address keeps the old rule
        };
        for (const Case &c : cases)
            QVERIFY2(IptvVideoPlayerState::isYoutubeUrl(c.url) == c.site, qPrintable(c.url));

        // The file reaches the engine and plays.
        IptvVideoPlayerState player;
        // The factory is set before the calls that may create a player, so that libmpv is the
        // engine under test.
        player.setEngineFactory(MpvPlaybackEngine::factory({false, "null"}));
        player.setStreamUrl(media.path("youtube.com - clip.mp4"));
        player.applyParameterChanges();
        player.mount();
        QVERIFY(!player.isYoutube());
        QVERIFY(player.player());
        QTRY_VERIFY_WITH_TIMEOUT(player.playing(), 20000);
    }

    void skipTargetsAndDurationTexts()
    {
        struct Skip { qint64 pos; int sec; qint64 dur; qint64 target; };
        // The target is the position plus the skip in milliseconds, held between 0 and the
        // duration: 25000 + 10000 = 35000 becomes 30000. An unknown duration of 0 therefore pulls
        // every target to 0, as with 3000 + 10000.
        const Skip skips[] = {
            {5000, -10, 30000, 0},      // 00:05 back 10 s -> 00:00
            {25000, 10, 30000, 30000},  // within 10 s of the end -> the end
            {12000, 10, 30000, 22000},
            {12000, -10, 30000, 2000},
            {3000, 10, 0, 0},           // length not known yet -> 00:00
            {0, -10, 0, 0},
        };
        for (const Skip &s : skips)
            QCOMPARE(IptvLocalAudioScreenState::skipTarget(s.pos, s.sec, s.dur), s.target);

        struct Text { qint64 ms; const char *text; };
        // Milliseconds are cut off, not rounded, and minutes wrap at 60: 3930000 ms is 65 min 30 s
        // and reads 05:30. Negative input reads as zero.
        const Text texts[] = {{0, "00:00"},        {999, "00:00"},          {5000, "00:05"},      {65000, "01:05"},
                              {3599000, "59:59"},  {3600000, "00:00"},      {65 * 60000, "05:00"}, // hours are not shown
                              {3930000, "05:30"},  {-5000, "00:00"}};
        for (const Text &t : texts)
            QCOMPARE(IptvLocalAudioScreenState::_formatDuration(t.ms), QString(t.text));
    }

    void audioFilePlaysPausesAndStopsOnClose_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp3") << "song.mp3";
        QTest::newRow("flac") << "song.flac";
    }
    void audioFilePlaysPausesAndStopsOnClose()
    {
        QFETCH(QString, file);
        openOverBrowser(QmlModules::localAudioScreen());
        auto s = std::make_unique<IptvLocalAudioScreenState>();
        s->setPath(media.path(file));
        QSignalSpy states(s.get(), &IptvLocalAudioScreenState::playerStateChanged);
        s->componentComplete();
        // Opening the file is asynchronous: componentComplete() returns before the player is
        // ready, and playback then starts without a call to togglePlay().
        QVERIFY(!s->isReady());
        QTRY_VERIFY_WITH_TIMEOUT(s->isReady(), 20000);
        QVERIFY(s->isPlaying());
        // An encoded file's length can differ slightly from the nominal 30 s, hence the tolerance
        // of 200 ms.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(s->duration() - 30000) < 200, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(s->position() > 500, 10000); // advancing

        s->togglePlay();
        QTRY_VERIFY_WITH_TIMEOUT(!s->isPlaying(), 10000);
        // Paused in the player's core: its position stands. The pause is reported before the
        // core's last position, which may reach the reports later or never (libmpv sends it
        // with its next update): the reported position moves no further than the core's.
        const double reportedAtPause = s->player()->positionMs();
        MpvEngine &core = s->player()->engine();
        // Waits for the core itself to stand still. A position read earlier could still move and
        // would be no fixed reference.
        QTRY_VERIFY_WITH_TIMEOUT(core.property(MpvNames::CoreIdle).toBool(), 10000);
        // mpv gives the time in seconds, so it is scaled and rounded to whole milliseconds: 1.234
        // becomes 1234.
        const qint64 pausedAt = qRound64(core.property(MpvNames::TimePos).toDouble() * 1000);
        QVERIFY2(pausedAt >= reportedAtPause, qPrintable(QStringLiteral("%1 < %2").arg(pausedAt).arg(reportedAtPause)));
        // Long enough for the position to move visibly if the core were still running.
        QTest::qWait(600);
        QCOMPARE(qRound64(core.property(MpvNames::TimePos).toDouble() * 1000), pausedAt);
        const qint64 reported = s->player()->positionMs();
        QVERIFY2(reported >= reportedAtPause && reported <= pausedAt,
                 qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(reported).arg(reportedAtPause).arg(pausedAt)));

        // The player is still paused, so each seek target stays put while the polls wait for it
        // within 100 ms.
        s->_skip(-10); // at about 00:01: to 00:00
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->positionMs() < 100, 10000);
        s->_skip(10);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(s->player()->positionMs() - 10000) < 100, 10000);
        s->seekTo(25000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(s->player()->positionMs() - 25000) < 100, 10000);
        s->_skip(10); // within 10 s of the end: to the end
        // 25000 + 10000 is held at the duration. The position reported at the end can lie a little
        // before 30 s, so anything above 29.5 s passes.
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->positionMs() > 29500, 10000);

        s->togglePlay();
        nav->pop(); // closing: the player goes at once
        QVERIFY(!s->hasPlayer());
        // Counted after the close, then compared after 300 ms of running events: a report arriving
        // late from the closed player would raise the number.
        const int before = states.count();
        QTest::qWait(300);
        QCOMPARE(states.count(), before);
    }

    void audioFileTheEngineRejectsClosesWithNotice()
    {
        openOverBrowser(QmlModules::localAudioScreen());
        // Has to exist before componentComplete(), so that the log line checked below is captured.
        LogCapture log;
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        IptvLocalAudioScreenState s;
        s.setPath(media.path("notes.mp3"));
        s.componentComplete();
        QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, 20000);
        // Only the fixed beginning is compared, as the rest depends on the error. The full text is
        // printed below for whoever reads the test log.
        QVERIFY2(SnackBarService::instance()->text().startsWith("Error al reproducir audio: "),
                 qPrintable(SnackBarService::instance()->text()));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        qInfo("notice: %s", qPrintable(SnackBarService::instance()->text()));
        QVERIFY(log.contains("Error initializing audio: "));
        QCOMPARE(nav->depth(), 1);
        QVERIFY(!s.isReady());
        // Leaves time for a repeated failure report, which must neither post a second notice nor
        // close the browser as well.
        QTest::qWait(300);
        QCOMPARE(notices.count(), 1);
        QCOMPARE(nav->depth(), 1);
    }
};

int main(int argc, char **argv)
{
    // Comes before the application object, so that nothing started with it uses the real user
    // directories.
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestLocalViewerStates t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_local_viewer_states.moc"
