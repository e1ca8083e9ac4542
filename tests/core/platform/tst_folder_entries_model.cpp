// The app's own picker's folder listing on real folders: hidden entries, links that lead
// nowhere and files of other kinds stay out; folders come first and names sort as people
// sort them; a folder that cannot be read says so and can be left; a link back to a parent
// leads there instead of into an ever longer path; thousands of entries are listed on a
// worker, and a listing nobody waits for any more never replaces the current one.
#include "core/platform/folder_entries_model.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

QStringList names(const FolderEntriesModel &m)
{
    QStringList out;
    for (const FolderEntriesModel::Entry &e : m.entries())
        out << (e.isFolder ? e.name + QLatin1Char('/') : e.name);
    return out;
}

bool listed(FolderEntriesModel &m) { return waitUntil([&] { return !m.isLoading(); }, 20000); }

// Root reads any folder whatever its mode: without these two capabilities (dropped for this
// process's threads, before any worker exists) it meets permissions as a user does.
bool dropReadOverride()
{
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &head, data) != 0)
        return false;
    const quint32 mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~mask;
    data[0].permitted &= ~mask;
    data[0].inheritable &= ~mask;
    return syscall(SYS_capset, &head, data) == 0;
}

} // namespace

class TestFolderEntriesModel : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    bool m_permissionsHold = false;

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_permissionsHold = dropReadOverride();
    }

    void whatEachKindLists_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("video") << int(FilePicker::Video)
                               << QStringList{"Extras/", "Series/", "Episodio 2.mkv", "Episodio 10.mkv", "Ópera.mkv", "peli.MP4", "viaje.ts"};
        QTest::newRow("picture") << int(FilePicker::Image) << QStringList{"Extras/", "Series/", "foto.png"};
        QTest::newRow("audio") << int(FilePicker::Audio) << QStringList{"Extras/", "Series/", "tema.flac"};
        QTest::newRow("folder") << int(FilePicker::Folder) << QStringList{"Extras/", "Series/"};
    }
    void whatEachKindLists()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        const QString dir = m_root.filePath(QStringLiteral("kinds"));
        if (!QFileInfo::exists(dir)) {
            QVERIFY(QDir().mkpath(dir + "/Series"));
            QVERIFY(QDir().mkpath(dir + "/.oculta"));
            QVERIFY(QDir().mkpath(dir + "/Extras"));
            for (const char *file : {"Episodio 10.mkv", "Episodio 2.mkv", "Ópera.mkv", "peli.MP4", "viaje.ts", ".secreta.mp4",
                                     "foto.png", "tema.flac", "notas.txt", "sin extension"})
                touch(dir + "/" + file);
            // A link that leads nowhere, a link to a file of the kind (listed as that file).
            QVERIFY(QFile::link(dir + "/no-existe.mp4", dir + "/roto.mp4"));
            QVERIFY(QFile::link(dir + "/foto.png", dir + "/.enlace-oculto.png"));
        }
        FolderEntriesModel m;
        m.setKind(FilePicker::Kind(kind));
        m.open(dir);
        QVERIFY(listed(m));
        QVERIFY(!m.isUnreadable());
        QCOMPARE(names(m), expected);
        QCOMPARE(m.folder(), QFileInfo(dir).canonicalFilePath());
        QCOMPARE(m.pathAt(0), QFileInfo(dir).canonicalFilePath() + "/Extras");
        QVERIFY(m.isFolderAt(0));
    }

    void unreadableFolderSaysSoAndCanBeLeft()
    {
        const QString parent = m_root.filePath(QStringLiteral("permisos"));
        QVERIFY(QDir().mkpath(parent + "/cerrada/dentro"));
        touch(parent + "/cerrada/video.mp4");
        QVERIFY(QFile::setPermissions(parent + "/cerrada", QFileDevice::Permissions()));
        auto reopen = qScopeGuard([&] {
            QFile::setPermissions(parent + "/cerrada", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        if (::access(QFile::encodeName(parent + "/cerrada").constData(), R_OK) == 0)
            QSKIP("this process reads any folder whatever its permissions");
        FolderEntriesModel m;
        m.open(parent + "/cerrada");
        QVERIFY(listed(m));
        QVERIFY(m.isUnreadable());
        QCOMPARE(m.count(), 0);
        QVERIFY(m.goUp());
        QVERIFY(listed(m));
        QVERIFY(!m.isUnreadable());
        QCOMPARE(names(m), QStringList{"cerrada/"});
        QCOMPARE(m.cameFromRow(), 0);
        reopen.dismiss();
        QVERIFY(QFile::setPermissions(parent + "/cerrada", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        // A folder gone since it was shown (a stick pulled out) reads as unreadable too.
        m.open(parent + "/cerrada/dentro");
        QVERIFY(listed(m));
        QVERIFY(!m.isUnreadable());
        QVERIFY(QDir(parent + "/cerrada/dentro").removeRecursively());
        m.open(m.folder());
        QVERIFY(listed(m));
        QVERIFY(m.isUnreadable());
        QVERIFY(m.goUp());
        QVERIFY(listed(m));
        QCOMPARE(names(m), QStringList{"video.mp4"});
    }

    void linksInALoopLeadBackInsteadOfDeeper()
    {
        const QString dir = m_root.filePath(QStringLiteral("bucle/a"));
        QVERIFY(QDir().mkpath(dir));
        touch(dir + "/clip.mp4");
        QVERIFY(QFile::link(dir, dir + "/vuelta"));           // back to its own folder
        QVERIFY(QFile::link(m_root.filePath("bucle"), dir + "/arriba")); // to its parent
        QVERIFY(QFile::link(dir + "/yo", dir + "/yo"));        // to itself
        QVERIFY(QFile::link(dir + "/pong", dir + "/ping"));    // to each other
        QVERIFY(QFile::link(dir + "/ping", dir + "/pong"));
        const QString real = QFileInfo(dir).canonicalFilePath();

        FolderEntriesModel m;
        m.open(dir);
        QVERIFY(listed(m));
        QCOMPARE(names(m), (QStringList{"arriba/", "vuelta/", "clip.mp4"}));
        // Through "vuelta" ten times: still the same folder, by its real path.
        for (int i = 0; i < 10; ++i) {
            m.open(m.pathAt(1));
            QVERIFY(listed(m));
            QCOMPARE(m.folder(), real);
        }
        m.open(m.pathAt(0)); // "arriba": the parent, where "a" is
        QVERIFY(listed(m));
        QCOMPARE(m.folder(), QFileInfo(m_root.filePath("bucle")).canonicalFilePath());
        QCOMPARE(names(m), QStringList{"a/"});
        // Up from the real folder goes to its real parent, onto the folder just left.
        m.open(real);
        QVERIFY(listed(m));
        QVERIFY(m.goUp());
        QVERIFY(listed(m));
        QCOMPARE(m.folder(), QFileInfo(m_root.filePath("bucle")).canonicalFilePath());
        QCOMPARE(m.cameFromRow(), 0);
    }

    void topOfTheFileSystemHasNoUp()
    {
        FolderEntriesModel m;
        m.open(QStringLiteral("/"));
        QVERIFY(listed(m));
        QVERIFY(!m.canGoUp());
        QVERIFY(!m.goUp());
        QCOMPARE(m.folder(), QStringLiteral("/"));
        // An empty path is the user's home folder.
        m.open(QString());
        QCOMPARE(m.folder(), QDir::homePath());
    }

    void manyEntriesListOnAWorkerAndLateListingsAreDropped()
    {
        const QString many = m_root.filePath(QStringLiteral("muchas"));
        QVERIFY(QDir().mkpath(many));
        const int files = 20000;
        for (int i = 0; i < files; ++i)
            touch(many + QStringLiteral("/video %1.mp4").arg(i));
        for (int i = 0; i < 50; ++i)
            QVERIFY(QDir().mkpath(many + QStringLiteral("/carpeta %1").arg(i)));
        const QString few = m_root.filePath(QStringLiteral("pocas"));
        QVERIFY(QDir().mkpath(few));
        touch(few + "/uno.mp4");

        FolderEntriesModel m;
        m.open(many);
        // The call returns before the listing: nothing shown yet, the model is loading.
        QVERIFY(m.isLoading());
        QCOMPARE(m.count(), 0);
        QVERIFY(listed(m));
        QCOMPARE(m.count(), files + 50);
        QCOMPARE(m.entries().at(0).name, QStringLiteral("carpeta 0"));
        QCOMPARE(m.entries().at(49).name, QStringLiteral("carpeta 49"));
        QCOMPARE(m.entries().at(50).name, QStringLiteral("video 0.mp4"));
        QCOMPARE(m.entries().at(52).name, QStringLiteral("video 2.mp4"));
        QCOMPARE(m.entries().last().name, QStringLiteral("video 19999.mp4"));

        // The big folder asked for, then the small one at once: the small one stays.
        m.open(many);
        m.open(few);
        QVERIFY(listed(m));
        QCOMPARE(names(m), QStringList{"uno.mp4"});
        // Every listing still on its way has arrived: none replaced the small folder's.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(names(m), QStringList{"uno.mp4"});
        QCOMPARE(m.folder(), QFileInfo(few).canonicalFilePath());
    }
};

QTEST_GUILESS_MAIN(TestFolderEntriesModel)
#include "tst_folder_entries_model.moc"
