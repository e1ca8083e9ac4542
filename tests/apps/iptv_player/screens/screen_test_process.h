#pragma once
// The process set-up the screen tests share: user folders of their own, secrets in memory, no
// sound, and every outside service at a closed loopback port.
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "media/mpv_playback_engine.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QtTest/QtTest>

// Before the application exists.
inline void prepareScreenTestProcess()
{
    isolateUserDirs();
    qputenv("VIREMO_SECRET_STORE", "memory");
    qputenv("VIREMO_AUDIO_OUTPUT", "null");
    qputenv("VIREMO_PORTAL_URL", "http://127.0.0.1:9");
    qputenv("VIREMO_DTT_BASE_URL", "http://127.0.0.1:9");
    qputenv("VIREMO_XMLTV_URL", "http://127.0.0.1:9/guiatv.xml");
}

// No picture on the offscreen platform: the engines play without video output.
inline void useEnginesWithoutPicture()
{
    IptvVideoPlayerState::setDefaultEngineFactory(MpvPlaybackEngine::factory({false, "null"}));
}

// The whole main() of a screen test that needs nothing more.
template <typename Test>
int runScreenTest(int argc, char **argv)
{
    prepareScreenTestProcess();
    QGuiApplication app(argc, argv);
    useEnginesWithoutPicture();
    Test t;
    return QTest::qExec(&t, argc, argv);
}
