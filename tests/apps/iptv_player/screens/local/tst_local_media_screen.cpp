// The local media browser's state without a display: what each opening asks the navigator
// to push, the pickers' answers (picked, cancelled, failed), the folder slideshow (scan, empty
// folder, a remembered folder emptied since) and work that ends after the screen closed.
#include "apps/iptv_player/screens/local/iptv_local_media_screen_state.h"
#include "core/navigation/navigator.h"
#include "core/preference_keys.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"
#include "local_media_fixture.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>


class TestLocalMediaScreen : public QObject
{
    Q_OBJECT
    Navigator *nav = Navigator::navigatorKey();

    struct Push
    {
        QUrl screen;
        QVariantMap properties;
    };
    static Push pushAt(const QSignalSpy &spy, int i)
    {
        return {spy.at(i).at(0).toUrl(), spy.at(i).at(1).toMap()};
    }

private slots:
    void openingRoutesByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QUrl>("screen");
        QTest::newRow("video") << "video" << QmlModules::localPlayerScreen();
        QTest::newRow("audio") << "audio" << QmlModules::localAudioScreen();
        QTest::newRow("image") << "image" << QmlModules::localImageScreen();
        QTest::newRow("anything else plays as video") << "null" << QmlModules::localPlayerScreen();
    }
    void openingRoutesByType()
    {
        QFETCH(QString, type);
        QFETCH(QUrl, screen);
        LocalMediaFixture f;
        IptvLocalMediaScreenState state;
        QSignalSpy pushes(nav, &Navigator::pushRequested);
        state._openFile("/m/a #1 %.x", "a #1 %.x", type);
        QCOMPARE(pushes.count(), 1);
        QCOMPARE(pushAt(pushes, 0).screen, screen);
        QCOMPARE(pushAt(pushes, 0).properties, (QVariantMap{{"path", "/m/a #1 %.x"}, {"name", "a #1 %.x"}}));
        QCOMPARE(state._recentFiles.first().type, type);
    }

    // The three tiles' pickers: the picked file: URL becomes a local path, the name is the
    // file's, and the history records it; a cancel does nothing; a failure says so in red.
    void pickersOpenRecordOrReport_data()
    {
        QTest::addColumn<int>("tile"); // 0 videos, 1 music, 2 photo
        QTest::addColumn<FilePicker::Kind>("kind");
        QTest::addColumn<QUrl>("screen");
        QTest::addColumn<QString>("type");
        QTest::newRow("video") << 0 << FilePicker::Video << QmlModules::localPlayerScreen() << "video";
        QTest::newRow("music") << 1 << FilePicker::Audio << QmlModules::localAudioScreen() << "audio";
        QTest::newRow("one photo") << 2 << FilePicker::Image << QmlModules::localImageScreen() << "image";
    }
    void pickersOpenRecordOrReport()
    {
        QFETCH(int, tile);
        QFETCH(FilePicker::Kind, kind);
        QFETCH(QUrl, screen);
        QFETCH(QString, type);
        LocalMediaFixture f;
        IptvLocalMediaScreenState state;
        const auto press = [&] {
            if (tile == 0)
                state.pickVideo();
            else if (tile == 1)
                state.pickMusic();
            else
                state.pickPhoto();
        };
        QSignalSpy pushes(nav, &Navigator::pushRequested);
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);

        const QString file = f.makeFile("año #2 50%.bin");
        f.pickerGives(file);
        press();
        QTRY_COMPARE(pushes.count(), 1);
        QCOMPARE(f.pickerRequests, QList<FilePicker::Kind>{kind});
        QCOMPARE(pushAt(pushes, 0).screen, screen);
        QCOMPARE(pushAt(pushes, 0).properties, (QVariantMap{{"path", file}, {"name", "año #2 50%.bin"}}));
        QCOMPARE(state._recentFiles.size(), 1);
        QCOMPARE(state._recentFiles.first().type, type);

        f.answer = [](int request, FilePicker::Kind) { FilePicker::instance()->answer(request, QUrl()); };
        press();
        QCoreApplication::processEvents();
        QCOMPARE(pushes.count(), 1);
        QCOMPARE(notices.count(), 0);

        f.answer = [](int request, FilePicker::Kind) { FilePicker::instance()->fail(request, "portal gone"); };
        LogCapture log;
        press();
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(SnackBarService::instance()->text(), QString("Error al abrir el selector: portal gone"));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QCOMPARE(SnackBarService::instance()->durationMs(), 4000);
        QVERIFY(log.contains("Error picking file: portal gone"));
        QCOMPARE(pushes.count(), 1);
        QCOMPARE(state._recentFiles.size(), 1);
    }

    // A picked folder is scanned behind the spinner; its pictures, sorted, open the slideshow
    // and the folder is recorded. A folder without pictures opens the empty-folder dialog and
    // records nothing.
    void pickedFolderPlaysItsPicturesOrSaysItIsEmpty()
    {
        LocalMediaFixture f;
        const QString folder = f.makeFolder("Vacaciones 2024");
        for (const char *name : {"2.jpg", "10.JPG", "1.png", "notes.txt"})
            f.makeFile("Vacaciones 2024/" + QString(name));
        f.makeFolder("Vacaciones 2024/x.jpg");
        f.pickerGives(folder + "/");
        IptvLocalMediaScreenState state;
        QSignalSpy loading(&state, &IptvLocalMediaScreenState::isLoadingChanged);
        QSignalSpy pushes(nav, &Navigator::pushRequested);
        QSignalSpy empty(&state, &IptvLocalMediaScreenState::emptyFolderFound);

        state.pickPhotoFolder();
        QTRY_COMPARE(pushes.count(), 1);
        QCOMPARE(f.pickerRequests, QList<FilePicker::Kind>{FilePicker::Folder});
        QCOMPARE(loading.count(), 2); // the spinner came and went
        QCOMPARE(state.isLoading(), false);
        QCOMPARE(pushAt(pushes, 0).screen, QmlModules::localSlideshowScreen());
        const QStringList pictures{folder + "/1.png", folder + "/10.JPG", folder + "/2.jpg"};
        QCOMPARE(pushAt(pushes, 0).properties,
                 (QVariantMap{{"imagePaths", pictures}, {"folderName", "Vacaciones 2024"}}));
        QCOMPARE(state._recentFiles.size(), 1);
        QCOMPARE(state._recentFiles.first().path, folder);
        QCOMPARE(state._recentFiles.first().name, QString("Carpeta: Vacaciones 2024"));
        QCOMPARE(state._recentFiles.first().type, QString("slideshow"));
        QCOMPARE(empty.count(), 0);

        // Opened again from the history: scanned anew (no spinner), same slideshow.
        loading.clear();
        state.openRecent(0);
        QTRY_COMPARE(pushes.count(), 2);
        QCOMPARE(loading.count(), 0);
        QCOMPARE(pushAt(pushes, 1).properties, pushAt(pushes, 0).properties);

        const QString bare = f.makeFolder("sin fotos");
        f.makeFile("sin fotos/leeme.txt");
        f.pickerGives(bare);
        state.pickPhotoFolder();
        QTRY_COMPARE(empty.count(), 1);
        QCOMPARE(state.isLoading(), false);
        QCOMPARE(pushes.count(), 2);
        QCOMPARE(state._recentFiles.size(), 1);
    }

    // A remembered folder whose pictures went since: a red notice, no slideshow, and the entry
    // stays on top of the history.
    void emptiedRememberedFolderSaysSoAndKeepsItsEntry()
    {
        LocalMediaFixture f;
        const QString folder = f.makeFolder("Playa");
        const QString picture = f.makeFile("Playa/a.jpg");
        IptvLocalMediaScreenState state;
        state._saveRecentFile(folder, "Carpeta: Playa", "slideshow");
        state._saveRecentFile("/m/later.mp4", "later.mp4", "video");
        QVERIFY(QFile::remove(picture));

        QSignalSpy pushes(nav, &Navigator::pushRequested);
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        state.openRecent(1);
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(SnackBarService::instance()->text(), QString("La carpeta de diapositivas ya no contiene fotos."));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QCOMPARE(SnackBarService::instance()->durationMs(), 4000);
        QCOMPARE(pushes.count(), 0);
        QCOMPARE(state._recentFiles.first().path, folder);
        QCOMPARE(state._recentFiles.size(), 2);

        // A folder that is gone altogether reads the same way.
        QVERIFY(QDir(folder).removeRecursively());
        state.openRecent(0);
        QTRY_COMPARE(notices.count(), 2);
        QCOMPARE(pushes.count(), 0);
    }

    // Answers that arrive after the screen closed change nothing and crash nothing.
    void workThatEndsAfterTheScreenClosedIsDropped()
    {
        LocalMediaFixture f;
        const QString folder = f.makeFolder("fotos");
        f.makeFile("fotos/a.png");
        int pending = -1;
        f.answer = [&pending](int request, FilePicker::Kind) { pending = request; };
        QSignalSpy pushes(nav, &Navigator::pushRequested);
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);

        auto *state = new IptvLocalMediaScreenState;
        state->pickVideo();
        QVERIFY(pending >= 0);
        QVERIFY(FilePicker::instance()->isOpen());
        delete state;
        FilePicker::instance()->answer(pending, QUrl::fromLocalFile(folder + "/a.png"));
        QVERIFY(!FilePicker::instance()->isOpen());

        // Every worker busy: the scan waits in the queue until the screen has closed.
        QSemaphore release;
        QThreadPool *pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([&release] { release.acquire(); });
        state = new IptvLocalMediaScreenState;
        state->_saveRecentFile(folder, "Carpeta: fotos", "slideshow");
        state->openRecent(0);
        delete state;
        release.release(pool->maxThreadCount());
        pool->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(pushes.count(), 0);
        QCOMPARE(notices.count(), 0);
    }

    // One picker at a time: a second request while one is open is answered as cancelled.
    void aSecondRequestWhileOneIsOpenIsCancelled()
    {
        LocalMediaFixture f;
        int pending = -1;
        f.answer = [&pending](int request, FilePicker::Kind) { pending = request; };
        QFuture<FilePicker::Answer> first = FilePicker::instance()->pick(FilePicker::Audio);
        QFuture<FilePicker::Answer> second = FilePicker::instance()->pick(FilePicker::Video);
        QVERIFY(second.isFinished());
        QVERIFY(second.result().cancelled());
        QCOMPARE(f.pickerRequests.size(), 1);
        FilePicker::instance()->answer(pending, QUrl("https://127.0.0.1/a.mp3"));
        QVERIFY(first.isFinished());
        QCOMPARE(first.result().error, QString("not a local file: https://127.0.0.1/a.mp3"));

        // No view and no script: an error, at once.
        FilePicker::instance()->setScriptForTesting({});
        QFuture<FilePicker::Answer> none = FilePicker::instance()->pick(FilePicker::Image);
        QVERIFY(none.isFinished());
        QVERIFY(!none.result().error.isEmpty());
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestLocalMediaScreen t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_local_media_screen.moc"
