// The local media browser in the real root view, by keyboard on the offscreen platform:
// arrows from the tiles down to the history, one picker per press, the photo and
// empty-folder dialogs, opening a history row, "Limpiar todo" and Escape.
#include "app_test.h"
#include "apps/iptv_player/screens/local/recent_local_file.h"
#include "core/navigation/navigator.h"
#include "core/platform/folder_entries_model.h"
#include "core/preference_keys.h"
#include "core/qml_modules.h"
#include "local_media_fixture.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QtTest>

class TestLocalMediaUi : public QObject
{
    Q_OBJECT
    QQuickView *view = nullptr;
    Navigator *nav = Navigator::navigatorKey();
    LocalMediaFixture *f = nullptr;

    QQuickItem *item(const QString &name) { return findItemByName(view->contentItem(), name); }
    QString topName()
    {
        auto *current = item("navigatorStack")->property("currentItem").value<QQuickItem *>();
        return current ? current->objectName() : QString();
    }
    // The named control that holds focus (or holds the item that does).
    QString focused()
    {
        static const QStringList prefixes{"tile", "recentRow", "clearHistory", "singlePhoto", "folderSlideshow", "emptyFolderOk", "picker"};
        for (QQuickItem *i = view->activeFocusItem(); i; i = i->parentItem())
            for (const QString &p : prefixes)
                if (i->objectName().startsWith(p))
                    return i->objectName();
        return QString();
    }
    bool shown(const QString &name)
    {
        QQuickItem *i = item(name);
        return i && i->isVisible();
    }
    // Presses the arrow until `target` holds focus, as a remote user would; false when focus
    // stops moving first.
    bool walk(Qt::Key arrow, const QString &target)
    {
        for (int i = 0; i < 8 && focused() != target; ++i) {
            const QString before = focused();
            QTest::keyClick(view, arrow);
            if (focused() == before)
                break;
        }
        return focused() == target;
    }
    void pressHeld(Qt::Key key)
    {
        QTest::keyPress(view, key);
        for (int i = 0; i < 5; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(view, &repeat);
        }
        QTest::keyRelease(view, key);
    }

private slots:
    void initTestCase()
    {
        f = new LocalMediaFixture;
        const QString picture = f->makeFile("playa.png");
        const QList<RecentLocalFile> history{
            {f->path("clip.mp4"), "clip.mp4", "video", "2024-05-01T10:01:00.000"},
            {picture, "playa.png", "image", "2024-05-01T10:00:00.000"},
        };
        Preferences::instance().setString(PreferenceKeys::recentLocalFiles, RecentLocalFiles::encode(history));
        QVERIFY(showRootView(view, 1024, 768));
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
        nav->push(QmlModules::localMediaScreen());
        QTRY_COMPARE(topName(), QString("IptvLocalMediaScreen"));
        QTRY_VERIFY(shown("recentRow1"));
    }
    void cleanupTestCase()
    {
        delete view;
        delete f;
    }

    void arrowsWalkFromTheTilesToTheHistory()
    {
        // No control asks for focus on opening; the window's focus keeper still puts it
        // somewhere at once: on the first control, top left.
        QTRY_COMPARE(focused(), QString("tileVideos"));
        const QStringList down{"tilePhotos", "tileMusic", "recentRow0", "recentRow1"};
        for (const QString &name : down) {
            QTest::keyClick(view, Qt::Key_Down);
            QCOMPARE(focused(), name);
        }
        QTest::keyClick(view, Qt::Key_Down); // the last row stays
        QCOMPARE(focused(), QString("recentRow1"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(focused(), QString("recentRow0"));
        // "Limpiar todo" sits at the right end of the history's heading.
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(focused(), QString("clearHistory"));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focused(), QString("recentRow0"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(focused(), QString("tileMusic"));
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(focused(), QString("clearHistory"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(focused(), QString("tileMusic"));
    }

    void heldEnterOpensOnePicker()
    {
        QVERIFY2(walk(Qt::Key_Up, "tileVideos"), qPrintable(focused()));
        f->pickerRequests.clear();
        pressHeld(Qt::Key_Return);
        QCOMPARE(f->pickerRequests, QList<FilePicker::Kind>{FilePicker::Video});
        QTRY_COMPARE(focused(), QString("tileVideos")); // back on its tile once the picker is cancelled
        QVERIFY2(walk(Qt::Key_Down, "tileMusic"), qPrintable(focused()));
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f->pickerRequests, (QList<FilePicker::Kind>{FilePicker::Video, FilePicker::Audio}));
        QCOMPARE(topName(), QString("IptvLocalMediaScreen")); // both cancelled
    }

    // Photos: the dialog's two choices by arrows; a folder without pictures gets its dialog;
    // Escape closes a dialog, never the screen under it.
    void photoDialogsByKeyboard()
    {
        const QString bare = f->makeFolder("sin fotos");
        f->pickerGives(bare);
        f->pickerRequests.clear();
        QTRY_COMPARE(focused(), QString("tileMusic"));
        QVERIFY2(walk(Qt::Key_Up, "tilePhotos"), qPrintable(focused()));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(focused(), QString("singlePhotoButton"));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(focused(), QString("tilePhotos"));
        QCOMPARE(topName(), QString("IptvLocalMediaScreen"));
        QVERIFY(f->pickerRequests.isEmpty());

        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(focused(), QString("singlePhotoButton"));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focused(), QString("folderSlideshowButton"));
        pressHeld(Qt::Key_Return);
        QCOMPARE(f->pickerRequests, QList<FilePicker::Kind>{FilePicker::Folder});
        QTRY_COMPARE(focused(), QString("emptyFolderOk"));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(focused(), QString("tilePhotos"));
        QCOMPARE(topName(), QString("IptvLocalMediaScreen"));
        QCOMPARE(f->pickerRequests.size(), 1);
    }

    // The second row, reached by arrows from the photos tile, opens its viewer; back from it,
    // focus is on that entry, which moved to the top.
    void historyRowOpensItsViewerAndEscapeReturns()
    {
        QTRY_VERIFY(shown("recentRow1"));
        QCOMPARE(focused(), QString("tilePhotos"));
        for (const char *name : {"tileMusic", "recentRow0", "recentRow1"}) {
            QTest::keyClick(view, Qt::Key_Down);
            QCOMPARE(focused(), QString(name));
        }
        QCOMPARE(item("recentRow1")->property("entryName").toString(), QString("playa.png"));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(topName(), QString("IptvLocalImageScreen"));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvLocalMediaScreen"));
        // Opened again, the picture moved to the top, and focus with it.
        QTRY_COMPARE(item("recentRow0")->property("entryName").toString(), QString("playa.png"));
        QTRY_COMPARE(focused(), QString("recentRow0"));
    }

    void clearAllEmptiesTheHistoryAtOnce()
    {
        QVERIFY(!shown("emptyHistory"));
        // "Limpiar todo" lies to the right of the first history row.
        QCOMPARE(focused(), QString("recentRow0"));
        QVERIFY2(walk(Qt::Key_Right, "clearHistory"), qPrintable(focused()));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(shown("emptyHistory"));
        QVERIFY(!shown("clearHistory"));
        QVERIFY(!shown("recentList"));
        QTRY_COMPARE(focused(), QString("tileMusic"));
    }

    // Without a script the root view's host shows the app's own picker (no desktop chooser
    // answers here): Back climbs one folder at a time and, at the top of the file system,
    // cancels with focus back on the tile; Enter on a file of the folder shown opens its viewer.
    void ownPickerCancelsOrOpens()
    {
        FilePicker::instance()->setScriptForTesting({});
        QObject *picker = view->contentItem()->findChild<QObject *>("filePickerDialog");
        QVERIFY(picker);
        auto *entries = picker->findChild<FolderEntriesModel *>();
        QVERIFY(entries);
        const auto openPicturePicker = [this, picker] {
            // From the music tile (where clearing the history left focus) or the photos tile.
            QVERIFY2(walk(Qt::Key_Up, "tilePhotos"), qPrintable(focused()));
            QTest::keyClick(view, Qt::Key_Return);
            QTRY_COMPARE(focused(), QString("singlePhotoButton"));
            QTest::keyClick(view, Qt::Key_Return);
            QTRY_VERIFY(FilePicker::instance()->isOpen());
            QTRY_VERIFY(picker->property("opened").toBool());
        };
        openPicturePicker();
        QTRY_VERIFY(!entries->isLoading());
        for (int i = 0; i < 64 && FilePicker::instance()->isOpen(); ++i) {
            const QString before = entries->folder();
            QTest::keyClick(view, Qt::Key_Escape);
            QTRY_VERIFY(!FilePicker::instance()->isOpen() || entries->folder() == QFileInfo(before).absolutePath());
        }
        QVERIFY(!FilePicker::instance()->isOpen());
        QCOMPARE(entries->folder(), QString("/"));
        QCOMPARE(topName(), QString("IptvLocalMediaScreen"));
        QTRY_COMPARE(focused(), QString("tilePhotos"));

        const QString picture = f->makeFile("fiesta #1 100%.png");
        openPicturePicker();
        entries->open(QFileInfo(picture).path());
        QTRY_VERIFY(!entries->isLoading());
        int row = 0;
        while (row < entries->count() && entries->pathAt(row) != QFileInfo(picture).canonicalFilePath())
            ++row;
        QVERIFY(row < entries->count());
        QTRY_COMPARE(focused(), QString("pickerEntry_0"));
        for (int i = 0; i < row; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTRY_COMPARE(focused(), QString("pickerEntry_%1").arg(row));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(topName(), QString("IptvLocalImageScreen"));
        auto *viewer = item("navigatorStack")->property("currentItem").value<QQuickItem *>();
        QCOMPARE(viewer->property("path").toString(), QFileInfo(picture).canonicalFilePath());
        QCOMPARE(viewer->property("name").toString(), QString("fiesta #1 100%.png"));
        QVERIFY(!FilePicker::instance()->isOpen());
        nav->pop();
        QTRY_COMPARE(topName(), QString("IptvLocalMediaScreen"));
        QTRY_COMPARE(item("recentRow0")->property("entryName").toString(), QString("fiesta #1 100%.png"));
    }

    void escapeLeavesTheScreen()
    {
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_COMPARE(topName(), QString("IptvStartModeScreen"));
        QCOMPARE(nav->depth(), 1);
    }
};

int main(int argc, char **argv) { return runScreenTest<TestLocalMediaUi>(argc, argv); }
#include "tst_local_media_ui.moc"
