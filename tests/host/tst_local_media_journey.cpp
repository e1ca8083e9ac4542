// Local media by remote alone, in a real window (the built app under Xvfb with a window manager,
// keys sent by xdotool, focus read through the app's probe):
// - a picture from the history opens with the screen itself holding focus, so OK does not
//   close it; Back returns to the entry opened, which has moved to the top of the history;
// - the video viewer's playback controls are focus stops the arrows reach.
#include "real_window_app.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

class TestLocalMediaJourney : public QObject
{
    Q_OBJECT
    RealWindowApp m_app;

    QString ask(const QString &command) { return m_app.ask(command); }
    QString waitFor(const QString &command, const QString &expected, int ms = 20000) { return m_app.waitFor(command, expected, ms); }
    bool press(const char *key) { return m_app.press(key); }
    // Whether the history row `row` shows the entry named `name`.
    bool rowShows(const QString &row, const QString &name)
    {
        const QRect r = m_app.itemRect(row);
        const QRect text = m_app.shownRect(name);
        return !r.isEmpty() && !text.isEmpty() && r.contains(text.center());
    }

private slots:
    void initTestCase()
    {
        const QString media = m_app.home() + "/media";
        QVERIFY(QDir().mkpath(media));
        for (const char *name : {"alba", "bosque"}) {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(QColor(40, 120, 200));
            QVERIFY(picture.save(media + "/" + name + ".png"));
        }
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-hide_banner", "-nostdin", "-y", "-v", "error", "-f", "lavfi", "-i",
                                "testsrc2=size=320x240:rate=25:duration=30", "-c:v", "libx264", "-preset", "ultrafast",
                                "-pix_fmt", "yuv420p", media + "/clip.mp4"});
        QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
        // The history, latest first.
        QJsonArray recent;
        qint64 at = QDateTime::currentMSecsSinceEpoch();
        for (const auto &[file, type] : {std::pair{"alba.png", "image"}, {"bosque.png", "image"}, {"clip.mp4", "video"}})
            recent.append(QJsonObject{{"path", media + "/" + file}, {"name", file}, {"type", type}, {"timestamp", at--}});
        QVERIFY(m_app.writePreferences({{"iptv_recent_local_files", QString::fromUtf8(QJsonDocument(recent).toJson(QJsonDocument::Compact))}}));
        QVERIFY2(m_app.start("http://127.0.0.1:9"), "the app's window never showed");
        QVERIFY(m_app.chooseStartCard("cardLocal", "IptvLocalMediaScreen"));
    }
    void cleanupTestCase() { m_app.stop(); }

    void pictureViewerKeepsOkAndBackReturnsToTheEntry()
    {
        QCOMPARE(m_app.walk("Down", "recentRow1", 8), QString("recentRow1"));
        QVERIFY(rowShows("recentRow1", "bosque.png"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("page", "IptvLocalImageScreen"), QString("IptvLocalImageScreen"));
        // The screen holds focus, not its back button: OK leaves it open. (The arrow after it
        // only shows that the OK was handled: it brings focus onto the back button.)
        QCOMPARE(ask("focus"), QString("none"));
        QVERIFY(press("Return"));
        QVERIFY(press("Down"));
        QCOMPARE(waitFor("focus", "backButton"), QString("backButton"));
        QCOMPARE(ask("page"), QString("IptvLocalImageScreen"));
        // Back: the history, on the entry opened, now the first.
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("page", "IptvLocalMediaScreen"), QString("IptvLocalMediaScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(rowShows("recentRow0", "bosque.png"), 10000);
        QCOMPARE(waitFor("focus", "recentRow0"), QString("recentRow0"));
    }

    void videoViewerControlsAreReachedByKeys()
    {
        QCOMPARE(m_app.walk("Down", "recentRow2", 4), QString("recentRow2"));
        QVERIFY(rowShows("recentRow2", "clip.mp4"));
        QVERIFY(press("Return"));
        QCOMPARE(waitFor("page", "IptvLocalPlayerScreen"), QString("IptvLocalPlayerScreen"));
        QCOMPARE(ask("focus"), QString("none"));
        QVERIFY(press("Down"));
        QCOMPARE(waitFor("focus", "backButton"), QString("backButton"));
        // The seek bar comes with the file's duration; a key shows the controls again meanwhile.
        QElapsedTimer t;
        t.start();
        while (m_app.shownRect(" / 0:30").isEmpty() && t.elapsed() < 60000) {
            QVERIFY(press("shift"));
            QTest::qWait(500);
        }
        QVERIFY(!m_app.shownRect(" / 0:30").isEmpty());
        QCOMPARE(m_app.pressAndSettle("Down"), QString("playPauseControl"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("seekControl"));
        QCOMPARE(m_app.pressAndSettle("Up"), QString("backButton"));
        QCOMPARE(ask("page"), QString("IptvLocalPlayerScreen"));
        QVERIFY(press("Escape"));
        QCOMPARE(waitFor("page", "IptvLocalMediaScreen"), QString("IptvLocalMediaScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(rowShows("recentRow0", "clip.mp4"), 10000);
        QCOMPARE(waitFor("focus", "recentRow0"), QString("recentRow0"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestLocalMediaJourney t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_local_media_journey.moc"
