// The local viewers in the real root view on the offscreen platform, driven by keys,
// taps and the wheel: the overlay's auto-hide (clock advanced by hand), Escape, zoom
// limits, each picture format and the size it is decoded at, the slideshow's buttons and the
// music player's.
#include "app_test.h"
#include "apps/iptv_player/screens/local/iptv_local_audio_screen_state.h"
#include "apps/iptv_player/screens/local/iptv_local_image_screen_state.h"
#include "apps/iptv_player/screens/local/iptv_local_slideshow_screen_state.h"
#include "apps/iptv_player/screens/local/local_screen_clock.h"
#include "core/navigation/focus_keeper.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "fake_screen_saver.h"
#include "local_media_fixtures.h"
#include "manual_clock.h"
#include "media/media_engine_init.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QQuickView>
#include <QtTest>

// Opens each local viewer over the start screen, drives it with synthetic input and checks what
// the page shows and what its state object reports. Helpers find items by object name on the
// current top page, so a check reads the page that is on top at that moment. The fixtures, the
// view and the manual clock are shared by the whole run: initTestCase installs the clock and makes
// the media before a viewer opens. Each test returns to the start screen with Escape, and open()
// resets the stack anyway, so a failed test does not leave its page under the next one.
class TestLocalViewersUi : public QObject
{
    Q_OBJECT
    LocalMediaFixtures media;
    FakeScreenSaver screenSaver;
    // Time for the screens moves only through advance() on this clock, while QTest::qWait and the
    // QTRY macros spend real time. Fades and page transitions are therefore waited for, and
    // timeouts are triggered by hand.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QQuickView *view = nullptr;
    Navigator *nav = Navigator::navigatorKey();

    // Looked up afresh on each call, because the current item changes with every push and pop.
    // Null while the navigator stack cannot be found.
    QQuickItem *top()
    {
        auto *stack = findItemByName(view->contentItem(), "navigatorStack");
        return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    }
    QString topName() { return top() ? top()->objectName() : QString(); }
    QQuickItem *onTop(const QString &name) { return findItemByName(top(), name); }
    // Opens a viewer over the start screen and waits until it shows.
    QQuickItem *open(const QUrl &screen, const QVariantMap &props, const QString &name)
    {
        // Clearing the stack first leaves the start screen as the only page below the viewer, so a
        // single Escape has to end there.
        nav->pushAndRemoveAll(QmlModules::startModeScreen());
        nav->push(screen, props);
        // The name alone is not enough: the page can be the stack's current item before it is
        // visible. After 10 seconds the result is null, which callers check before they touch the
        // page.
        if (!waitUntil([&] { return topName() == name && top()->property("visible").toBool(); }, 10000))
            return nullptr;
        QTest::qWait(400); // the push transition
        return top();
    }
    template <typename T> T *stateOf(QQuickItem *page) { return page->property("screenState").value<T *>(); }
    // Sends one event per step to the middle of the view. An angle delta of 120 is one notch of an
    // ordinary wheel; a positive count turns it forward, a negative one back, and zero sends
    // nothing.
    void wheel(int steps)
    {
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        for (int i = 0; i < qAbs(steps); ++i) {
            QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view, &e);
        }
    }
    // A key held down arrives as one real press, then auto-repeat presses, then one release. The
    // repeats are built by hand to carry the auto-repeat flag. A toggle that acted on every press
    // would fire 1 + 5 = 6 times and end where it began, so the play/pause checks would notice it.
    void heldEnter()
    {
        QTest::keyPress(view, Qt::Key_Return);
        for (int i = 0; i < 5; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(view, &repeat);
        }
        QTest::keyRelease(view, Qt::Key_Return);
    }
    QString focusedName() { return focusedNameIn(view); }

private slots:
    void initTestCase()
    {
        MediaEngineInit::ensureInitialized();
        screenSaver.install();
        LocalScreenClock::setForTesting(clock);
        QVERIFY(media.makePicture("a.png"));
        QVERIFY(media.makePicture("b.jpg"));
        QVERIFY(media.makePicture("C.JPG"));
        QVERIFY(media.makePicture("d.webp"));
        QVERIFY(media.makePicture("e.gif"));
        QVERIFY(media.makePicture("f #1 50%.png"));
        // 20 times as wide as high, so that both decoding bounds are exceeded: the image viewer's
        // 4096 px and the slideshow's page width of 1024 px.
        QVERIFY(media.makePicture("wide.png", "6000x300"));
        QVERIFY(media.makeTruncatedJpg("broken.jpg"));
        QVERIFY(media.writeText("text.png"));
        QVERIFY(media.makeAudio("song.mp3"));
        QVERIFY(showRootView(view, 1024, 700));
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }
    void cleanupTestCase()
    {
        // The view goes first, so that its pages are destroyed while the manual clock is still
        // installed.
        delete view;
        LocalScreenClock::setForTesting(nullptr);
    }

    void controlsHideAndComeBackOnKeyDownOnly()
    {
        QQuickItem *page = open(QmlModules::localImageScreen(), {{"path", media.path("a.png")}, {"name", "a.png"}},
                                "IptvLocalImageScreen");
        QVERIFY(page);
        QQuickItem *back = onTop("backButton");
        QQuickItem *overlay = back->parentItem();
        QCOMPARE(overlay->opacity(), 1.0);
        // The 400 ms spent in open() did not count towards the timeout, as this clock stood still.
        // The hiding is a fade, hence the wait for an opacity near zero instead of an exact
        // compare.
        clock->advance(4000);
        QTRY_VERIFY(overlay->opacity() < 0.01);

        // Neither a release nor an auto-repeated press may wake the controls. The 300 ms of real
        // time that follow give a wrongly started fade the chance to become visible before the
        // check.
        QTest::keyRelease(view, Qt::Key_Down);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(view, &repeat);
        QTest::qWait(300);
        QVERIFY(overlay->opacity() < 0.01);
        QTest::keyPress(view, Qt::Key_Down); // shows the controls and reaches the back button at once
        // Checked before the key is released, which shows that the press alone brings the controls
        // back.
        QTRY_COMPARE(overlay->opacity(), 1.0);
        QTest::keyRelease(view, Qt::Key_Down);
        QCOMPARE(focusedName(), QString("backButton"));

        // A tap hides them; a second brings them back.
        const QPoint middle(view->width() / 2, view->height() / 2);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, middle);
        QTRY_VERIFY(overlay->opacity() < 0.01);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, middle);
        QTRY_COMPARE(overlay->opacity(), 1.0);

        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
        // Escape removed just the viewer; the start screen is the one page left.
        QCOMPARE(nav->depth(), 1);
    }

    void zoomStopsAtTheLimits()
    {
        QQuickItem *page = open(QmlModules::localImageScreen(), {{"path", media.path("a.png")}, {"name", "a.png"}},
                                "IptvLocalImageScreen");
        QVERIFY(page);
        auto *state = stateOf<IptvLocalImageScreenState>(page);
        // More notches than the range needs, so the value must be held at the limit. The 60
        // notches back start from 4.0 and have to pass 1.0 to end at 0.5. The canvas follows the
        // zoom: 1024 px of view give 4096 px, then 512 px.
        wheel(30);
        QCOMPARE(state->zoom(), 4.0);
        QCOMPARE(onTop("pictureCanvas")->width(), view->width() * 4.0);
        wheel(-60);
        QCOMPARE(state->zoom(), 0.5);
        QCOMPARE(onTop("pictureCanvas")->width(), view->width() * 0.5);
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }

    void eachPictureFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("decoded"); // the picture's decoded size; empty: the error panel shows
        QTest::newRow("png") << "a.png" << QSize(320, 240);
        QTest::newRow("jpg") << "b.jpg" << QSize(320, 240);
        QTest::newRow("JPG") << "C.JPG" << QSize(320, 240);
        QTest::newRow("webp") << "d.webp" << QSize(320, 240);
        QTest::newRow("gif") << "e.gif" << QSize(320, 240);
        // In a URL an unescaped # starts the fragment and % starts an escape, so this file loads
        // only if its path is encoded when it becomes a URL.
        QTest::newRow("# and % in the name") << "f #1 50%.png" << QSize(320, 240);
        // Wider than the 4096 px the viewer decodes at most: decoded smaller, its shape kept.
        QTest::newRow("wider than the decoding bound") << "wide.png" << QSize(4096, 205);
        // The file exists but holds no image data, so its name must not be enough to count as a
        // picture. The next row's file was never made. A default QSize is empty, which
        // eachPictureFormat() reads as "expect the error panel".
        QTest::newRow("text named .png") << "text.png" << QSize();
        QTest::newRow("missing") << "gone.png" << QSize();
    }
    void eachPictureFormat()
    {
        QFETCH(QString, file);
        QFETCH(QSize, decoded);
        const bool shows = !decoded.isEmpty();
        QQuickItem *page = open(QmlModules::localImageScreen(), {{"path", media.path(file)}, {"name", file}},
                                "IptvLocalImageScreen");
        QVERIFY(page);
        QQuickItem *picture = onTop("picture");
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() == (shows ? 1 : 3), 10000); // Ready : Error
        QCOMPARE(onTop("pictureError")->isVisible(), !shows);
        // An image's implicit size is the picture as decoded.
        const QSize size(qRound(picture->implicitWidth()), qRound(picture->implicitHeight()));
        // One pixel of slack per side allows for the rounding of a scaled size such as 204.8. A
        // failed picture has no size worth comparing.
        if (shows)
            QVERIFY2(qAbs(size.width() - decoded.width()) <= 1 && qAbs(size.height() - decoded.height()) <= 1,
                     qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }

    void truncatedJpgShowsWhatWasRead()
    {
        QQuickItem *page = open(QmlModules::localImageScreen(), {{"path", media.path("broken.jpg")}, {"name", "broken"}},
                                "IptvLocalImageScreen");
        QVERIFY(page);
        QQuickItem *picture = onTop("picture");
        // The decoder keeps the rows it read: the picture shows, at its full size, and no error.
        QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() == 1, 10000); // Ready
        QVERIFY(!onTop("pictureError")->isVisible());
        QCOMPARE(QSizeF(picture->implicitWidth(), picture->implicitHeight()), QSizeF(320, 240));
        // With the controls hidden, the first third of the picture (what the file holds) shows
        // the test pattern's colours; the rest is one flat fill.
        clock->advance(5000);
        QTRY_VERIFY(onTop("backButton")->parentItem()->opacity() < 0.01);
        // The painted picture can be smaller than its item, which keeps the aspect ratio and
        // leaves bars. The painted rectangle is centred in the item and mapped to the scene, so
        // that the bars are not sampled.
        const qreal w = picture->property("paintedWidth").toReal(), h = picture->property("paintedHeight").toReal();
        const QRectF painted = picture->mapRectToScene(QRectF((picture->width() - w) / 2, (picture->height() - h) / 2, w, h));
        // Counts the distinct colours in a horizontal band given as fractions of the picture's
        // height, looking at every third pixel both ways. The mask keeps the upper four bits of
        // each channel, so 0x42 and 0x4B count as one colour. Scene coordinates index the grab
        // directly, which needs a device pixel ratio of 1.
        const auto colours = [&](const QImage &shot, qreal from, qreal to) {
            QSet<QRgb> seen;
            for (int y = int(painted.top() + from * h); y < int(painted.top() + to * h); y += 3)
                for (int x = int(painted.left()); x < int(painted.right()); x += 3)
                    seen.insert(shot.pixel(x, y) & 0xF0F0F0); // a little tolerance for filtering
            return seen.size();
        };
        const QImage shot = view->grabWindow();
        // The bands stay clear of the picture's edges and of the border at about one third, where
        // filtering mixes colours.
        QVERIFY2(colours(shot, 0.05, 0.25) >= 8, qPrintable(QString::number(colours(shot, 0.05, 0.25))));
        QVERIFY2(colours(shot, 0.7, 0.95) <= 2, qPrintable(QString::number(colours(shot, 0.7, 0.95))));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }

    void slideshowDecodesEachPictureWithinThePage()
    {
        const QStringList paths{media.path("a.png"), media.path("wide.png")};
        QQuickItem *page = open(QmlModules::localSlideshowScreen(), {{"imagePaths", paths}, {"folderName", "Fotos"}},
                                "IptvLocalSlideshowScreen");
        QVERIFY(page);
        // The shown picture and its neighbour are decoded: a small one at its own size, a
        // panorama down to the page's width (1024 of 6000: 51 px high), never beyond.
        const auto decodedSize = [&](const QString &file) {
            QSize size;
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
                if (i->objectName() == QLatin1String("slidePicture") && i->property("status").toInt() == 1
                    && i->property("source").toUrl().fileName() == file)
                    size = QSize(qRound(i->implicitWidth()), qRound(i->implicitHeight()));
                for (QQuickItem *c : i->childItems())
                    walk(c);
            };
            walk(page);
            return size;
        };
        QTRY_COMPARE_WITH_TIMEOUT(decodedSize("a.png"), QSize(320, 240), 10000);
        // 300 * 1024 / 6000 = 51.2, so 51 px high.
        QTRY_COMPARE_WITH_TIMEOUT(decodedSize("wide.png"), QSize(1024, 51), 10000);
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }

    void slideshowAdvancesAndItsButtonsActOncePerPress()
    {
        const QStringList paths{media.path("a.png"), media.path("b.jpg"), media.path("broken.jpg")};
        QQuickItem *page = open(QmlModules::localSlideshowScreen(), {{"imagePaths", paths}, {"folderName", "Fotos"}},
                                "IptvLocalSlideshowScreen");
        QVERIFY(page);
        auto *state = stateOf<IptvLocalSlideshowScreenState>(page);
        QCOMPARE(onTop("folderCounter")->property("text").toString(), QString("Carpeta: Fotos (1 / 3)"));
        // The screen itself holds focus on opening (the focus keeper leaves it there), so OK
        // does not press the back button.
        QTRY_VERIFY(page->hasActiveFocus());
        QVERIFY(!FocusKeeper::of(view)->restoreNow());
        QVERIFY(page->hasActiveFocus());
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(topName(), QString("IptvLocalSlideshowScreen"));
        if (screenSaver.active.isEmpty())
            QTRY_COMPARE(screenSaver.active.size(), 1);
        // One interval passes and the show moves from picture 1 to 2. The clock is not advanced
        // again in this test, so later index changes come from the buttons and the swipe.
        clock->advance(5000);
        QTRY_COMPARE(onTop("folderCounter")->property("text").toString(), QString("Carpeta: Fotos (2 / 3)"));

        // Arrows reach the play/pause button; a held Enter pauses once.
        QStringList path;
        QTest::keyClick(view, Qt::Key_Down);
        // The direction depends on where focus is: Down from the chips and the back button, Right
        // along the button row. The names passed on the way are printed on failure.
        QVERIFY2(arrowsReach(view, "playPauseButton", [](const QString &focused) {
                     const bool down = focused.startsWith("intervalChip") || focused == "backButton";
                     return down ? Qt::Key_Down : Qt::Key_Right;
                 }, 8, &path),
                 qPrintable(path.join(" > ")));
        heldEnter();
        QVERIFY(!state->isPlaying());
        heldEnter();
        QVERIFY(state->isPlaying());

        // The next button: one picture per press, wrapping to the first.
        path.clear();
        QVERIFY2(arrowsReach(view, "nextButton", Qt::Key_Right, 3, &path), qPrintable(path.join(" > ")));
        // The index goes from 1 to 2, then from 2 back to 0. If repeats counted, one held press
        // would move six pictures.
        heldEnter();
        QTRY_COMPARE(state->currentIndex(), 2);
        heldEnter();
        QTRY_COMPARE(state->currentIndex(), 0);

        // A swipe by hand: the counter follows the page shown.
        const int y = view->height() / 2;
        // 30 moves of 20 px with short pauses, so that the view sees a drag and not a jump. Moving
        // left by 600 of 1024 px brings in the following picture, from index 0 to 1.
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(800, y));
        for (int x = 780; x >= 200; x -= 20) {
            QTest::qWait(10);
            QTest::mouseMove(view, QPoint(x, y));
        }
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, y));
        QTRY_COMPARE(state->currentIndex(), 1);
        QTRY_COMPARE(onTop("folderCounter")->property("text").toString(), QString("Carpeta: Fotos (2 / 3)"));

        // An interval chip: amber when chosen.
        path.clear();
        QVERIFY2(arrowsReach(view, "intervalChip12", [](const QString &focused) {
                     return focused.startsWith("intervalChip") ? Qt::Key_Right : Qt::Key_Up;
                 }, 8, &path),
                 qPrintable(path.join(" > ")));
        // The keypad's Enter is another key code than Return, so this covers the second of the
        // two.
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(state->intervalSeconds(), 12);

        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
        QTRY_COMPARE(screenSaver.active.size(), 0);
    }

    void musicPlayerHeldEnterTogglesOnceAndEscapeStops()
    {
        QQuickItem *page = open(QmlModules::localAudioScreen(), {{"path", media.path("song.mp3")}, {"name", "Canción"}},
                                "IptvLocalAudioScreen");
        QVERIFY(page);
        auto *state = stateOf<IptvLocalAudioScreenState>(page);
        QVERIFY(onTop("audioSpinner"));
        // Loading and playing run in real time in the media engine, so the manual clock has no
        // part here and the timeout is long.
        QTRY_VERIFY_WITH_TIMEOUT(state->isReady() && state->isPlaying(), 20000);
        QVERIFY(!onTop("audioSpinner")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(onTop("durationText")->property("text").toString(), QString("00:30"), 10000);

        QStringList path;
        // Play/pause sits between the replay and forward buttons: Right from the first, Left from
        // the second, Down from elsewhere.
        QVERIFY2(arrowsReach(view, "playPauseButton", [](const QString &focused) {
                     return focused == "replayButton" ? Qt::Key_Right : focused == "forwardButton" ? Qt::Key_Left : Qt::Key_Down;
                 }, 8, &path),
                 qPrintable(path.join(" > ")));
        heldEnter();
        QTRY_VERIFY_WITH_TIMEOUT(!state->isPlaying(), 10000);
        // A late second toggle would have resumed the music by now, so the state is read once more
        // after the wait.
        QTest::qWait(300);
        QVERIFY(!state->isPlaying());
        QTest::keyClick(view, Qt::Key_Right); // the forward button
        QCOMPARE(focusedName(), QString("forwardButton"));

        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!state->hasPlayer()); // the sound stops as the page starts to leave
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
    }
};

int main(int argc, char **argv) { return runScreenTest<TestLocalViewersUi>(argc, argv); }
#include "tst_local_viewers_ui.moc"
