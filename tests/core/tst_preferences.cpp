#include "core/preferences.h"
#include "test_helpers.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <cstdlib>

class TestPreferences : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/prefs/preferences.json"; }

    QByteArray fileBytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject fileObject() const { return QJsonDocument::fromJson(fileBytes()).object(); }

    // Runs this test program as a child that works on the test's file.
    int runChild(const QString &mode)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(mode, path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForStarted() || !child.waitForFinished(120000))
            return -1;
        return child.exitCode();
    }

private slots:
    void init()
    {
        QDir(dir.path() + "/prefs").removeRecursively();
    }

    void roundTripKeepsUrlKeysAndTypes()
    {
        const QString urlKey = "iptv_vod_progress:http://h/movie/u/p/12.mp4?x=1//y";
        {
            Preferences p(path());
            QVERIFY(p.setString("iptv_lang", "fr"));
            QVERIFY(p.setInt(urlKey, 120));
            QVERIFY(p.setBool("global_audio_muted", true));
            QVERIFY(p.setStringList("iptv_local_recents", {"{\"a\":1}", "b"}));
        }
        Preferences p(path());
        QCOMPARE(p.getString("iptv_lang"), std::optional<QString>("fr"));
        QCOMPARE(p.getInt(urlKey), std::optional<qint64>(120));
        QCOMPARE(p.getBool("global_audio_muted"), std::optional<bool>(true));
        QCOMPARE(p.getStringList("iptv_local_recents"), std::optional<QStringList>({"{\"a\":1}", "b"}));
        QVERIFY(p.allKeys().contains(urlKey));
        // A value of another type reads as missing.
        QVERIFY(!p.getString(urlKey));
        QVERIFY(!p.getInt("iptv_lang"));
        QVERIFY(p.remove(urlKey));
        QCoreApplication::processEvents(); // the turn ends: the change reaches the file
        QVERIFY(!Preferences(path()).contains(urlKey));
    }

    // Many changes in one event-loop turn cost one write; each value reads back at once.
    void changesOfOneTurnCostOneWrite()
    {
        Preferences p(path());
        for (int n = 0; n < 200; ++n) {
            p.setInt(QString("iptv_vod_progress:http://h/%1.mp4").arg(n), n);
            QCOMPARE(p.getInt(QString("iptv_vod_progress:http://h/%1.mp4").arg(n)), std::optional<qint64>(n));
        }
        p.remove("iptv_vod_progress:http://h/0.mp4");
        QCOMPARE(p.fileWrites(), 0);
        QVERIFY(!QFile::exists(path()));
        QCoreApplication::processEvents();
        QCOMPARE(p.fileWrites(), 1);
        QCOMPARE(fileObject().size(), 199);
        // A quiet turn writes nothing; the next burst costs one more write.
        QCoreApplication::processEvents();
        p.setString("iptv_lang", "en");
        p.setString("iptv_lang", "de");
        QCoreApplication::processEvents();
        QCOMPARE(p.fileWrites(), 2);
        QCOMPARE(fileObject().value("iptv_lang").toString(), QStringLiteral("de"));
    }

    // Quitting writes what the last turn changed, before the event loop is gone.
    void aboutToQuitWritesPendingChanges()
    {
        Preferences p(path());
        p.setString("iptv_lang", "it");
        QCOMPARE(p.fileWrites(), 0);
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        QCOMPARE(p.fileWrites(), 1);
        QCOMPARE(fileObject().value("iptv_lang").toString(), QStringLiteral("it"));
        QCoreApplication::processEvents(); // the queued write finds nothing left to do
        QCOMPARE(p.fileWrites(), 1);
    }

    // A process that dies in the middle of a turn loses that turn's changes, not the file.
    void crashMidTurnKeepsTheLastWrittenTurn()
    {
        QCOMPARE(runChild("VIREMO_PREFS_CRASH"), 3);
        const QJsonObject obj = fileObject();
        QCOMPARE(obj, QJsonObject({{"a", "1"}, {"b", "2"}}));
    }

    // A writer killed at any point of a stream of writes leaves the old or the new file, never a half one.
    void killedWriterLeavesWholeFile()
    {
        int wholeFilesSeen = 0;
        for (int round = 0; round < 5; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VIREMO_PREFS_WRITER", path());
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            // On a loaded machine the child may need a second or more to start writing.
            waitUntil([&] { return QFile::exists(path()); }, 60000);
            QTest::qWait(150 + round * 40);
            child.kill();
            child.waitForFinished();
            QFile f(path());
            if (!f.exists()) continue;
            QVERIFY(f.open(QIODevice::ReadOnly));
            QJsonParseError err{};
            QJsonDocument::fromJson(f.readAll(), &err);
            QCOMPARE(err.error, QJsonParseError::NoError);
            ++wholeFilesSeen;
        }
        QVERIFY(wholeFilesSeen > 0);
    }

    // A file that exists but cannot be read is the user's data: it is never replaced. The
    // store runs in memory for this run and says so.
    void unreadableFileIsNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: a folder stands where the file should be
        QTest::newRow("cut-off JSON") << QByteArray("{\"iptv_local_playlists\": [\"precious\"");
        QTest::newRow("not an object") << QByteArray("[\"precious\"]");
        QTest::newRow("cannot be opened") << QByteArray();
    }
    void unreadableFileIsNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(path()).absolutePath());
        if (content.isEmpty()) {
            QVERIFY(QDir().mkpath(path()));
            QFile inside(path() + "/keep");
            QVERIFY(inside.open(QIODevice::WriteOnly));
        } else {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        LogCapture log;
        {
            Preferences p(path());
            QVERIFY(p.isInMemoryOnly());
            QVERIFY(p.allKeys().isEmpty());
            QVERIFY(log.contains("running on in-memory preferences"));
            QVERIFY(!p.setString("k", "v"));
            QCOMPARE(p.getString("k"), std::optional<QString>("v"));
            QCoreApplication::processEvents();
            QVERIFY(!p.flush());
            QCOMPARE(p.fileWrites(), 0);
        }
        if (content.isEmpty()) {
            QVERIFY(QFileInfo(path()).isDir());
            QVERIFY(QFile::exists(path() + "/keep"));
        } else {
            QCOMPARE(fileBytes(), content);
        }
        QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
                 content.isEmpty() ? 0 : 1);
    }

    // Keys come back sorted, as the file holds them, so lists built from them keep their order.
    void allKeysAreSorted()
    {
        const QStringList keys = {"iptv_vod_progress:http://b/2", "auth_user", "iptv_vod_progress:http://a/9",
                                  "global_audio_muted", "iptv_vod_progress:http://a/10"};
        QStringList sorted = keys;
        sorted.sort();
        {
            Preferences p(path());
            for (const QString &k : keys)
                p.setInt(k, 1);
            QCOMPARE(p.allKeys(), sorted);
        }
        QCOMPARE(Preferences(path()).allKeys(), sorted);
        QCOMPARE(fileObject().keys(), sorted);
    }

    // The file may hold credentials (no system secret store): only its owner may read it.
    void fileIsReadableByItsOwnerOnly()
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{}");
            QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                     | QFileDevice::ReadOther));
        }
        Preferences p(path());
        p.setString("auth_token", "t");
        QVERIFY(p.flush());
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(path()) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(path()) & QFileDevice::ReadOwner);
    }
};

// Child mode: write without end until killed, one burst of changes per event-loop turn.
static int runWriter(const QString &file)
{
    Preferences p(file);
    const QString big(20000, QLatin1Char('x'));
    for (int n = 0;; ++n) {
        p.setString(QString("key%1").arg(n % 50), big + QString::number(n));
        if (n % 7 == 0)
            QCoreApplication::processEvents();
    }
}

// Child mode: one turn reaches the file, the next dies half-way.
static int runCrash(const QString &file)
{
    auto *p = new Preferences(file); // never destroyed: a crash runs no destructor
    p->setString("a", "1");
    p->setString("b", "2");
    QCoreApplication::processEvents();
    p->setString("c", "3");
    p->setString("a", "9");
    std::_Exit(3);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (const QString writer = qEnvironmentVariable("VIREMO_PREFS_WRITER"); !writer.isEmpty())
        return runWriter(writer);
    if (const QString crash = qEnvironmentVariable("VIREMO_PREFS_CRASH"); !crash.isEmpty())
        return runCrash(crash);
    TestPreferences t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_preferences.moc"
