// The slideshow's folder scan on real files: which entries count as pictures and in which order.
#include "apps/iptv_player/screens/local/local_folder_scanner.h"
#include "test_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each data row lists entries to lay in a fresh temporary folder and the names expected back from
// the scan, already in order. make() turns the entries into real files, folders and links, and the
// test puts the folder's path before each expected name. Both the direct scan and the background
// one must then return exactly that list.
class TestLocalFolderScanner : public QObject
{
    Q_OBJECT

    static void make(const QString &folder, const QString &entry)
    {
        // "name" a file, "name/" a folder, "name->target" a symbolic link.
        if (entry.endsWith('/')) {
            QVERIFY(QDir(folder).mkpath(entry.chopped(1)));
        } else if (const qsizetype arrow = entry.indexOf("->"); arrow > 0) {
            // The target goes into the link as written, so a relative one resolves from the link's
            // own folder. For "link.png->real.png" the arrow is at 8: left(8) is the link's name
            // and mid(10) its target, which need not exist.
            QVERIFY(QFile::link(entry.mid(arrow + 2), folder + '/' + entry.left(arrow)));
        } else {
            QFile f(folder + '/' + entry);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // No file here holds image data, so the expected lists hold only while the scan goes
            // by name and never by content.
            f.write("not really a picture");
        }
    }

private slots:
    void scanKeepsPicturesInCodeUnitOrder_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("pictures"); // names, in the expected order
        // "g.bmp" is not among the accepted extensions, "h.jpg.txt" counts by its last suffix, and
        // "jpg" has no dot at all.
        QTest::newRow("extensions in any case") << QStringList{"a.jpg", "b.JPG", "c.Jpeg", "d.png", "e.WEBP", "f.gif", "g.bmp", "h.jpg.txt", "jpg"}
                                                << QStringList{"a.jpg", "b.JPG", "c.Jpeg", "d.png", "e.WEBP", "f.gif"};
        // Names compare character by character: "10.png" precedes "2.png" because '1' is below
        // '2', capitals come before small letters, and "á" (U+00E1) follows "b" (U+0062).
        QTest::newRow("code units, not a collation") << QStringList{"2.png", "10.png", "1.png", "b.png", "B.png", "á.png", "Z.png"}
                                                     << QStringList{"1.png", "10.png", "2.png", "B.png", "Z.png", "b.png", "á.png"};
        QTest::newRow("hidden pictures count") << QStringList{".hidden.png", "shown.png"} << QStringList{".hidden.png", "shown.png"};
        // The folder must be listed before the file inside it, since make() creates no parent for
        // a file. The scan neither lists the folder nor descends into it.
        QTest::newRow("a sub-folder with a picture's name") << QStringList{"x.jpg/", "x.jpg/inside.jpg", "y.jpg"} << QStringList{"y.jpg"};
        QTest::newRow("links count as what they point to")
            << QStringList{"real.png", "link.png->real.png", "broken.png->missing.png", "dir/", "dirlink.jpg->dir"}
            << QStringList{"link.png", "real.png"};
        QTest::newRow("text files and odd names") << QStringList{"notes.txt", "mp4.mp4", "a #1 %20.jpg", "ñ.gif"}
                                                  << QStringList{"a #1 %20.jpg", "ñ.gif"};
        QTest::newRow("no pictures") << QStringList{"notes.txt", "sub/"} << QStringList();
    }
    void scanKeepsPicturesInCodeUnitOrder()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, pictures);
        QTemporaryDir dir;
        for (const QString &e : entries)
            make(dir.path(), e);
        QStringList expected;
        for (const QString &name : pictures)
            expected << dir.path() + '/' + name;
        QCOMPARE(LocalFolderScanner::scan(dir.path()), expected);
        // Off the UI thread, the very same list.
        QFuture<QStringList> background = LocalFolderScanner::scanInBackground(dir.path());
        background.waitForFinished();
        QCOMPARE(background.result(), expected);
    }

    void missingOrUnusableFolderGivesNothing()
    {
        QTemporaryDir dir;
        make(dir.path(), "file.jpg");
        QCOMPARE(LocalFolderScanner::scan(dir.path() + "/gone"), QStringList());
        QCOMPARE(LocalFolderScanner::scan(dir.path() + "/file.jpg"), QStringList()); // a file, not a folder
        // QDir reads an empty path as the working directory, so an empty argument must not end up
        // listing whatever lies there.
        QCOMPARE(LocalFolderScanner::scan(QString()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestLocalFolderScanner)
#include "tst_local_folder_scanner.moc"
