#include "core/preferences.h"
#include "test_helpers.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

class TestPreferences : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/prefs/preferences.json"; }

private slots:
    void init() { QFile::remove(path()); QFile::remove(path() + ".broken"); }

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
        QVERIFY(!Preferences(path()).contains(urlKey));
    }

    void brokenFileIsMovedAsideNotOverwritten()
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"iptv_local_playlists\": [\"precious\"");
        f.close();
        LogCapture log;
        Preferences p(path());
        QVERIFY(p.allKeys().isEmpty());
        QVERIFY(log.contains("moved aside"));
        QFile aside(path() + ".broken");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("{\"iptv_local_playlists\": [\"precious\""));
        QVERIFY(p.setString("k", "v"));
        QCOMPARE(Preferences(path()).getString("k"), std::optional<QString>("v"));
    }

    // A writer killed in the middle of a stream of writes leaves the old or the new file, never a half one.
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
};

// Child mode: write without end until killed.
static int runWriter(const QString &file)
{
    Preferences p(file);
    const QString big(20000, QLatin1Char('x'));
    for (int n = 0;; ++n)
        p.setString(QString("key%1").arg(n % 50), big + QString::number(n));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString writer = qEnvironmentVariable("VIREMO_PREFS_WRITER");
    if (!writer.isEmpty())
        return runWriter(writer);
    TestPreferences t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_preferences.moc"
