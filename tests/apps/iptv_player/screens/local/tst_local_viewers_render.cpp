// The local video screen in a real window (Xvfb, OpenGL): the video's picture shows,
// also for a file named after the video site, and a file libmpv rejects returns to
// the screen below with the red notice, once.
#include "app_test.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"
#include "local_media_fixtures.h"
#include "media/mpv_video_item.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

// Opens the application's root view once and steers it through the shared navigator, as the
// screens themselves would. Each test puts the local browser at the bottom of the stack, pushes
// the player screen with a path and a name, and waits until the expected screen is on top. It then
// judges by what is drawn: pixels grabbed from the window, or the text and colour of the notice.
// The tests share the window, so each starts by replacing the whole stack.
class TestLocalViewersRender : public QObject
{
    Q_OBJECT
    LocalMediaFixtures media;
    QQuickView *view = nullptr;
    Navigator *nav = Navigator::navigatorKey();

    // Reads the current page from the stack item found by its object name. It gives null when
    // there is no stack or page, which topName() turns into an empty string so that polling can
    // simply go on.
    QQuickItem *top()
    {
        auto *stack = findItemByName(view->contentItem(), "navigatorStack");
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QString topName() { return top() ? top()->objectName() : QString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(media.makeVideo("clip.mp4"));
        QVERIFY(media.makeVideo("youtube.com - clip.mp4"));
        QVERIFY(media.writeText("fake.mp4"));
        QVERIFY(showRootView(view, 960, 540));
        // The start screen must have arrived before a test replaces the stack.
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }
    void cleanupTestCase() { delete view; }

    void showsAFrameOfTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("clip") << "clip.mp4";
        QTest::newRow("named after the video site") << "youtube.com - clip.mp4";
    }
    void showsAFrameOfTheFile()
    {
        QFETCH(QString, file);
        nav->pushAndRemoveAll(QmlModules::localMediaScreen());
        nav->push(QmlModules::localPlayerScreen(), {{"path", media.path(file)}, {"name", file}});
        QTRY_COMPARE(topName(), QString("IptvLocalPlayerScreen"));
        // Checks that the file's name alone did not bring up the web view.
        QVERIFY(!findItemByName(top(), "youtubeWebView"));
        auto *video = qobject_cast<MpvVideoItem *>(findItemByName(top(), "videoSurface"));
        QVERIFY(video);
        double share = 0;
        QVERIFY2(waitUntil([&] {
                     // Grabs a central part of the 960 x 540 window again and again, since the
                     // first frame comes some time after the screen. More than half of it must be
                     // lit, which an empty black surface does not reach.
                     share = litShare(view->grabWindow(), QRect(240, 140, 480, 260));
                     return share > 0.5;
                 }, 30000),
                 qPrintable(QString::number(share)));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvLocalMediaScreen"));
    }

    void rejectedFileReturnsWithTheRedNotice()
    {
        nav->pushAndRemoveAll(QmlModules::localMediaScreen());
        // Connected before the push, so that no notice from the opening is missed.
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        nav->push(QmlModules::localPlayerScreen(), {{"path", media.path("fake.mp4")}, {"name", "fake.mp4"}});
        QTRY_COMPARE(topName(), QString("IptvLocalPlayerScreen"));
        // The video view tries three more times (1.5 + 3 + 4.5 s) before it gives up.
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QString("IptvLocalMediaScreen"), 40000);
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(notices.count(), 1);
        // Polled because the notice is drawn after the service has announced it.
        QTRY_COMPARE(noticeTextIn(view), QString("Error al reproducir el archivo local."));
        QCOMPARE(noticeColourIn(view), SnackBarService::kRed);
        // A late error from the closed screen would show up in this time as a second notice or a
        // lost browser page.
        QTest::qWait(2000);
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(notices.count(), 1);
    }
};

int main(int argc, char **argv) { return runScreenTest<TestLocalViewersRender>(argc, argv, Picture::Drawn); }
#include "tst_local_viewers_render.moc"
