// The QML video view in a real window (Xvfb, OpenGL scene graph): libmpv's
// render API draws the picture, the aspect modes place it, the reconnection
// overlay shows, and video-service addresses get the embedded web player.
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/platform/embedded_web_player.h"
#include "media/mpv_playback_engine.h"
#include "media/mpv_video_item.h"
#include "core/qml_modules.h"
#include "player_test_support.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QtTest>

using namespace PlayerTest;

// Builds a small QML window around the player item, points it at a local media server, a refusing
// port or a video-service address, and checks what the scene shows through grabbed pixels and the
// properties of named items. load() makes an engine and window for each test, and windowOf() and
// stateOf() reach into it. The tests share just the media directory and the server that
// initTestCase() sets up. main() must settle the environment, the graphics API and the web player
// before the application object exists, and the engine factory before a test creates a player.
class TestIptvVideoPlayerView : public QObject
{
    Q_OBJECT
private:
    // Declared before m_server, so it is destroyed after it: the directory the server was given
    // still exists while the server shuts down.
    QTemporaryDir m_media;
    std::unique_ptr<MediaServer> m_server;

    // playerProps is pasted into the QML as it stands, so it must be valid property bindings
    // separated by semicolons. The window belongs to the returned engine. The caller has to keep
    // the engine alive for as long as it uses pointers into the scene.
    std::unique_ptr<QQmlApplicationEngine> load(const QString &playerProps, int w, int h)
    {
        auto engine = std::make_unique<QQmlApplicationEngine>();
        // The import path has to be known before loadData(), which resolves "import Viremo.Core".
        QmlModules::addImportPath(engine.get());
        // The caller's properties are filled in last. Each arg() replaces the lowest-numbered
        // marker left in the text, so a "%1" or "%2" inside an address would otherwise be taken by
        // a later arg().
        const QByteArray qml = QStringLiteral(
            "import QtQuick\nimport QtQuick.Window\nimport Viremo.Core\n"
            "Window { visible: true; width: %1; height: %2; color: \"black\"\n"
            "  IptvVideoPlayer { objectName: \"player\"; anchors.fill: parent; %3 } }\n")
                                   .arg(w)
                                   .arg(h)
                                   .arg(playerProps)
                                   .toUtf8();
        engine->loadData(qml, QUrl(QStringLiteral("qrc:/view_test.qml")));
        return engine;
    }
    // Null when the QML failed to load or its root is not a window. The tests check for that
    // first, so a QML error is a failed check and not a crash.
    static QQuickWindow *windowOf(QQmlApplicationEngine &e)
    {
        return e.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(e.rootObjects().first());
    }
    static IptvVideoPlayerState *stateOf(QQuickWindow *w)
    {
        QQuickItem *player = findItemByName(w->contentItem(), "player");
        return player ? player->property("playerState").value<IptvVideoPlayerState *>() : nullptr;
    }

private slots:
    // A failed check here makes Qt Test skip the test functions, so none of them meets a null
    // m_server. The 320x240 size matters: the aspect test relies on a 4:3 picture.
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        QVERIFY(makeHls(m_media.path(), "hls", 6));
        QVERIFY(makeClip(m_media.path() + "/clip43.ts", 20, "320x240"));
        m_server = std::make_unique<MediaServer>(m_media.path());
        QVERIFY(m_server->ok());
    }

    void rendersThePictureThroughTheRenderApi()
    {
        auto engine = load(QStringLiteral("streamUrl: \"%1\"").arg(m_server->url("hls/index.m3u8")), 640, 360);
        QQuickWindow *w = windowOf(*engine);
        QVERIFY(w);
        QCOMPARE(w->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        auto *video = qobject_cast<MpvVideoItem *>(findItemByName(w->contentItem(), "videoSurface"));
        QVERIFY(video);
        // The spy counts only signals emitted after it is made, so it has to exist before the wait
        // begins.
        QSignalSpy frames(video, &MpvVideoItem::firstFrameRendered);
        QVERIFY(waitUntil([&] { return frames.count() > 0; }, 60000));
        double share = 0;
        // Grabs again until more than half of the rectangle is lit. It spans 100 to 540 across and
        // 60 to 300 down, clear of the edges of the 640x360 window. The last share is kept outside
        // the lambda for the failure message.
        QVERIFY2(waitUntil([&] {
                     share = litShare(w->grabWindow(), QRect(100, 60, 440, 240));
                     return share > 0.5;
                 }, 30000),
                 qPrintable(QString::number(share)));
    }

    void stretchModeFitsIntoWideFrameThenStretches()
    {
        // A 4:3 picture in a 4:3 window: natural aspect fills it edge to edge;
        // stretch mode fits it into 16:9 first, leaving bars at the sides.
        const QString url = m_server->url("clip43.ts");
        for (const bool stretch : {false, true}) {
            auto engine = load(QStringLiteral("streamUrl: \"%1\"; %2").arg(url, stretch ? "aspectRatio: Infinity" : ""), 640, 480);
            QQuickWindow *w = windowOf(*engine);
            QVERIFY(w);
            auto *video = qobject_cast<MpvVideoItem *>(findItemByName(w->contentItem(), "videoSurface"));
            QSignalSpy frames(video, &MpvVideoItem::firstFrameRendered);
            QVERIFY(waitUntil([&] { return frames.count() > 0; }, 60000));
            QImage img;
            // The centre rectangle lies inside the picture in both modes, so it tells when the
            // picture has arrived. The grab that passed is kept, and the edge is measured on that
            // same image.
            QVERIFY(waitUntil([&] {
                img = w->grabWindow();
                return litShare(img, QRect(200, 120, 240, 240)) > 0.5;
            }, 30000));
            const double edge = litShare(img, QRect(4, 100, 50, 280));
            // A 4:3 picture fitted into a 1920-wide 16:9 frame is 1440 wide, with 240 on each
            // side. Shrunk to 640 pixels those bars are 80 wide, and the edge strip from 4 to 54
            // lies wholly inside one.
            if (stretch) {
                QVERIFY2(edge < 0.05, qPrintable(QString::number(edge)));
                QCOMPARE(video->width(), 1920.0);
            } else {
                QVERIFY2(edge > 0.5, qPrintable(QString::number(edge)));
            }
        }
    }

    void reconnectOverlayShowsTheAttempt()
    {
        // Nothing accepts connections on this port, so the stream fails at once and the view goes
        // into reconnecting.
        auto engine = load(QStringLiteral("streamUrl: \"http://127.0.0.1:%1/live.ts\"").arg(refusedLoopbackPort()), 640, 360);
        QQuickWindow *w = windowOf(*engine);
        QVERIFY(w);
        QQuickItem *overlay = findItemByName(w->contentItem(), "reconnectOverlay");
        QVERIFY(overlay);
        QVERIFY(waitUntil([&] { return overlay->isVisible(); }, 30000));
        QQuickItem *attempt = findItemByName(w->contentItem(), "reconnectAttemptText");
        // Only the start and the end of the text are compared, because the attempt number may have
        // moved on since the overlay appeared.
        QVERIFY(attempt->property("text").toString().startsWith("Intento "));
        QVERIFY(attempt->property("text").toString().endsWith(" de 3"));
    }

    void videoServiceAddressCreatesTheEmbeddedPlayer()
    {
        auto engine = load(QStringLiteral("streamUrl: \"https://youtu.be/abc123\""), 640, 360);
        QQuickWindow *w = windowOf(*engine);
        QVERIFY(w);
        IptvVideoPlayerState *state = stateOf(w);
        QVERIFY(state);
        // No playback engine is created for such an address; the web view replaces it. The short
        // address becomes an embed address with the same id, "abc123", and autoplay switched on.
        QVERIFY(state->player() == nullptr);
        QQuickItem *loader = findItemByName(w->contentItem(), "youtubeLoader");
        QVERIFY(loader);
        QVERIFY(waitUntil([&] { return findItemByName(w->contentItem(), "youtubeWebView") != nullptr; }, 60000));
        QCOMPARE(findItemByName(w->contentItem(), "youtubeWebView")->property("url").toUrl(),
                 QUrl("https://www.youtube.com/embed/abc123?autoplay=1"));
        QVERIFY(!findItemByName(w->contentItem(), "loadingIndicator")->isVisible());
    }

    void streamAddressCreatesNoWebView()
    {
        auto engine = load(QStringLiteral("streamUrl: \"%1\"").arg(m_server->url("clip43.ts")), 320, 240);
        QQuickWindow *w = windowOf(*engine);
        QVERIFY(w);
        QQuickItem *loader = findItemByName(w->contentItem(), "youtubeLoader");
        QVERIFY(loader);
        // Read straight after the load without waiting, so the loader has to start out inactive
        // for an ordinary stream.
        QCOMPARE(loader->property("active").toBool(), false);
        QVERIFY(findItemByName(w->contentItem(), "youtubeWebView") == nullptr);
    }

    void cleanupTestCase() { m_server.reset(); }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    // The embedded web player must not reach the internet from a test: no name resolves.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * ~NOTFOUND\" --proxy-server=127.0.0.1:9");
    // Qt Quick takes the graphics API only before the first window is created, and the first test
    // checks that OpenGL was really used.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    EmbeddedWebPlayer::prepareProcess();
    QGuiApplication app(argc, argv);
    // Set before qExec(), since the players are created inside the tests.
    IptvVideoPlayerState::setDefaultEngineFactory(MpvPlaybackEngine::factory({true, "null"}));
    TestIptvVideoPlayerView t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_iptv_video_player_view.moc"
