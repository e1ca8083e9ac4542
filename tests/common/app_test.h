#pragma once
// Tests of the whole app through the root view the Runner builds: the process set-up (user
// folders of their own, secrets in memory, no sound, every outside service at a closed
// loopback port), the players, the root view in a window and the start-up loads.
#include "app_main.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "media/mpv_playback_engine.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QQuickWindow>
#include <QtTest/QtTest>

// Whether the windows draw: the offscreen platform shows no video, so players there run
// without a picture; under Xvfb the windows use OpenGL and the players draw.
enum class Picture { None, Drawn };

// Before the application exists.
inline void prepareScreenTestProcess(Picture picture = Picture::None)
{
    isolateUserDirs();
    qputenv("VIREMO_SECRET_STORE", "memory");
    qputenv("VIREMO_AUDIO_OUTPUT", "null");
    qputenv("VIREMO_PORTAL_URL", "http://127.0.0.1:9");
    qputenv("VIREMO_DTT_BASE_URL", "http://127.0.0.1:9");
    qputenv("VIREMO_XMLTV_URL", "http://127.0.0.1:9/guiatv.xml");
    if (picture == Picture::Drawn)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

// The players every view makes (after the application exists).
inline void usePlayers(Picture picture)
{
    IptvVideoPlayerState::setDefaultEngineFactory(MpvPlaybackEngine::factory({picture == Picture::Drawn, "null"}));
}

struct NothingBeforeTheTests
{
};

// The whole main() of a test of the app. `Before` is made once the application exists and
// lives until the tests end (a server the tests use, with the services pointed at it).
template <typename Test, typename Before = NothingBeforeTheTests>
int runScreenTest(int argc, char **argv, Picture picture = Picture::None)
{
    prepareScreenTestProcess(picture);
    QGuiApplication app(argc, argv);
    usePlayers(picture);
    [[maybe_unused]] Before before;
    Test t;
    return QTest::qExec(&t, argc, argv);
}

// Makes `view` the root view in a window of the given size (the caller owns it) and tells
// whether it loaded and its window was exposed; a failure is logged.
inline bool showRootView(QQuickView *&view, int width, int height)
{
    view = new QQuickView;
    view->resize(width, height);
    AppMain::runRootView(view);
    if (view->status() != QQuickView::Ready) {
        qWarning() << "the root view did not load:" << view->errors();
        return false;
    }
    view->show();
    return QTest::qWaitForWindowExposed(view);
}

// The start-up loads of lists and device have settled (their addresses are closed or local).
inline bool startUpListsSettled()
{
    IptvNotifier &iptv = iptvProvider();
    return waitUntil([&] { return !iptv.state().isLoading && !iptv.state().playlists.isEmpty(); }, 30000);
}
