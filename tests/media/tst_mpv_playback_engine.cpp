// The playback engine over real libmpv: which engine messages count as playback errors.
#include "media/mpv_playback_engine.h"
#include "player_test_support.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QtTest>

// One test plays a clip through a full engine, the other feeds isReportedError directly, without a
// player. Together they fix which messages may reach errorOccurred.
class TestMpvPlaybackEngine : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(PlayerTest::makeClip(m_dir.filePath("clip.mp4"), 2)); }

    // Without a sound device libmpv says "Could not open/initialize audio device -> no sound."
    // at error level; the picture still plays, so that is no error (a reconnect loop ending on
    // the error panel otherwise).
    void aMissingSoundDeviceIsNoPlaybackError()
    {
        // ALSA reads this variable when the device is opened, so it has to be set before the
        // engine exists. It stays set for the rest of the process.
        qputenv("ALSA_CARD", "viremo-no-such-card");
        MpvPlaybackEngine::Config config;
        config.renderVideo = false;
        config.audioOutput = "alsa";
        MpvPlaybackEngine engine(m_dir.filePath("clip.mp4"), config);
        QSignalSpy errors(&engine, &IptvPlaybackEngine::errorOccurred);
        engine.open(m_dir.filePath("clip.mp4"), 0);
        // A position beyond 0.5 s proves that the clip plays without sound; only then does an
        // empty error list mean anything. The position can be unknown at first and counts as 0.
        QTRY_VERIFY_WITH_TIMEOUT(engine.position().value_or(0) > 0.5, 20000);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.isEmpty() ? QString() : errors.first().first().toString()));
    }

    void reportedErrors_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reported");
        QTest::newRow("file") << "file" << "error" << "Cannot open file 'x': No such file or directory" << true;
        QTest::newRow("stream") << "stream" << "error" << "Failed to open http://127.0.0.1:1/x." << true;
        // Same prefix and level as the next row, so the text has to decide: only the sound device
        // message is exempt, and other cplayer errors count.
        QTest::newRow("no sound device") << "cplayer" << "error" << "Could not open/initialize audio device -> no sound." << false;
        QTest::newRow("other cplayer") << "cplayer" << "error" << "Failed to recognize file format." << true;
        // Errors from ffmpeg are filtered by text: a refused connection counts, whereas a decoding
        // error does not.
        QTest::newRow("ffmpeg tcp") << "ffmpeg" << "error" << "tcp: Connection refused" << true;
        QTest::newRow("ffmpeg other") << "ffmpeg" << "error" << "h264: decode error" << false;
        // The level comes first: a warning is not reported even with the prefix "file", whose
        // errors are.
        QTest::newRow("warning") << "file" << "warn" << "anything" << false;
    }
    void reportedErrors()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, level);
        QFETCH(QString, text);
        QFETCH(bool, reported);
        QCOMPARE(MpvPlaybackEngine::isReportedError(prefix, level, text), reported);
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestMpvPlaybackEngine t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_mpv_playback_engine.moc"
