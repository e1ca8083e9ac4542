// The real app in a real window, by keyboard alone: the built program runs under Xvfb with a
// window manager (openbox) against a loopback portal, and every key is sent to its window by
// xdotool, as a remote-control user's would be. At each step the test asks the app, through
// its focus probe, which control holds focus:
// start-mode screen -> lobby -> player screen (first row focused) -> Enter plays it (a frame
// that is not black) -> exit dialog -> Escape closes it (focus back on the row) -> exit dialog
// again -> "Salir" -> lobby (focus back on the card).
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "quick_test_helpers.h"
#include "screen_media_server.h"
#include "test_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestKeyboardJourney : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    QTemporaryDir m_home;
    QProcess m_wm;
    QProcess m_app;
    QLocalSocket m_probe;
    QString m_probeName;
    QString m_window;

    // One command to the app's probe; its one-line answer.
    QString ask(const QString &command)
    {
        if (m_probe.state() != QLocalSocket::ConnectedState) {
            m_probe.connectToServer(m_probeName);
            if (!m_probe.waitForConnected(1000))
                return {};
        }
        m_probe.write(command.toUtf8() + '\n');
        m_probe.flush();
        QElapsedTimer t;
        t.start();
        while (!m_probe.canReadLine() && t.elapsed() < 5000)
            m_probe.waitForReadyRead(200);
        return QString::fromUtf8(m_probe.readLine()).trimmed();
    }
    // Waits until the probe's answer is `expected`; the last answer otherwise.
    QString waitFor(const QString &command, const QString &expected, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        QString last;
        while (t.elapsed() < ms) {
            last = ask(command);
            if (last == expected)
                return last;
            QTest::qWait(100);
        }
        return last;
    }
    static bool xdotool(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(15000) || p.exitCode() != 0)
            return false;
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return true;
    }
    // A key pressed and released on the app's window (the window manager gave it focus).
    // Whether the app has a library of this name mapped (libmpv is opened only when
    // something plays: it brings some 160 libraries a user browsing lists does not need).
    bool appHasLoaded(const QByteArray &library)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_app.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    }

    void press(const char *keyName)
    {
        QVERIFY(xdotool({"windowactivate", "--sync", m_window}));
        QVERIFY(xdotool({"key", "--clearmodifiers", QString::fromLatin1(keyName)}));
    }
    double litShareOf(const QString &itemName)
    {
        const QString rect = ask("rect " + itemName);
        const QStringList r = rect.split(' ');
        if (r.size() != 4) {
            qWarning() << "no" << itemName << rect;
            return -1;
        }
        const QString file = m_home.path() + "/grab.png";
        if (const QString grabbed = ask("grab " + file); grabbed != "ok") {
            qWarning() << "no picture" << grabbed;
            return -1;
        }
        QImage img(file);
        const QRect area = QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()).intersected(img.rect());
        return area.isEmpty() ? -1 : litShare(img, area.adjusted(4, 4, -4, -4));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        QVERIFY(m_home.isValid());
        QVERIFY(m_media.makeHls(QStringLiteral("uno"), 120));
        m_media.setText("/api/apps/iptv_player/device-playlists", "{\"success\":true,\"playlists\":[]}");
        m_media.setText("/mine.m3u", "#EXTM3U\n#EXTINF:-1 group-title=\"Cultura\",Uno\n" + (m_media.base() + "/live/uno.m3u8\n").toUtf8()
                                         + "#EXTINF:-1 group-title=\"Cultura\",Dos\n" + (m_media.base() + "/live/dos.m3u8\n").toUtf8());
        // The app's own folders, with one private list already saved.
        const QString data = m_home.path() + "/.local/share";
        QVERIFY(QDir().mkpath(data + "/Viremo/IPTV Viremo"));
        const IptvPlaylistModel mine{10, 0, "Mi Lista", m_media.base() + "/mine.m3u", QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
        QJsonObject prefs{{"iptv_local_playlists", "[" + QString::fromUtf8(mine.toJsonText()) + "]"}};
        QFile f(data + "/Viremo/IPTV Viremo/preferences.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(prefs).toJson());
        f.close();

        m_wm.start(QStringLiteral("openbox"), {});
        QVERIFY2(m_wm.waitForStarted(10000), "openbox");
        QTest::qWait(500);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", data);
        env.insert("XDG_CONFIG_HOME", m_home.path() + "/.config");
        env.insert("XDG_CACHE_HOME", m_home.path() + "/.cache");
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("QT_QUICK_CONTROLS_STYLE");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        env.insert("VIREMO_SECRET_STORE", "memory");
        env.insert("VIREMO_AUDIO_OUTPUT", "null");
        // No sound card here: ALSA's default device is a null sink, so the picture plays.
        const QString alsa = m_home.path() + "/asound.conf";
        QFile alsaConf(alsa);
        QVERIFY(alsaConf.open(QIODevice::WriteOnly));
        alsaConf.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n");
        alsaConf.close();
        env.insert("ALSA_CONFIG_PATH", alsa);
        // Every outside service is the loopback portal.
        for (const char *name : {"VIREMO_PORTAL_URL", "VIREMO_DTT_BASE_URL", "VIREMO_SPEEDTEST_URL", "VIREMO_LEGACY_LIST_HOST"})
            env.insert(name, m_media.base());
        env.insert("VIREMO_XMLTV_URL", m_media.base() + "/guiatv.xml");
        env.insert("VIREMO_EXTRA_CHANNEL_URL", m_media.base() + "/extra.m3u8");
        env.insert("VIREMO_EXTRA_CHANNEL_LOGO", m_media.base() + "/extra.png");
        m_probeName = QStringLiteral("viremo-journey-%1").arg(QCoreApplication::applicationPid());
        env.insert("VIREMO_FOCUS_PROBE", m_probeName);
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(QStringLiteral(VIREMO_RUNNER), {});
        QVERIFY2(m_app.waitForStarted(10000), VIREMO_RUNNER);

        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && !xdotool({"search", "--onlyvisible", "--name", "IPTV Viremo"}, &m_window))
            QTest::qWait(200);
        m_window = m_window.section('\n', 0, 0);
        QVERIFY2(!m_window.isEmpty(), "the app's window never showed");
        QVERIFY(xdotool({"windowactivate", "--sync", m_window}));
    }
    void cleanupTestCase()
    {
        m_probe.abort();
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(10000))
                m_app.kill();
        }
        m_wm.terminate();
        m_wm.waitForFinished(5000);
    }

    void journeyByKeyboard()
    {
        // The start-mode screen comes after the splash, with a card focused.
        QCOMPARE(waitFor("page", "IptvStartModeScreen", 30000), QString("IptvStartModeScreen"));
        QString focus;
        QElapsedTimer t;
        t.start();
        while ((focus = ask("focus")).startsWith("card") == false && t.elapsed() < 10000)
            QTest::qWait(100);
        QVERIFY2(focus.startsWith("card"), qPrintable(focus));
        // Keys reach the window asynchronously: wait for each press to move focus before the next,
        // or a second press overshoots the card.
        for (int i = 0; i < 3; ++i) {
            const QString before = ask("focus");
            if (before == "cardIptv")
                break;
            press("Down");
            QElapsedTimer moved;
            moved.start();
            while (ask("focus") == before && moved.elapsed() < 5000)
                QTest::qWait(50);
        }
        QCOMPARE(ask("focus"), QString("cardIptv"));
        press("Return");

        // The lobby, its private list's card focused.
        QCOMPARE(waitFor("page", "IptvLobbyScreen"), QString("IptvLobbyScreen"));
        QCOMPARE(waitFor("focus", "cardBody"), QString("cardBody"));
        QVERIFY(!appHasLoaded("/libmpv.so"));
        press("Return");

        // "Procesando Canales...", then the player screen with its first row focused.
        QCOMPARE(waitFor("page", "IptvPlayerScreen", 30000), QString("IptvPlayerScreen"));
        QCOMPARE(waitFor("focus", "channelRow_0"), QString("channelRow_0"));
        press("Return");
        // A picture that is not black.
        t.restart();
        double lit = 0;
        while (t.elapsed() < 60000 && (lit = litShareOf("mainPlayer")) < 0.2)
            QTest::qWait(500);
        QVERIFY2(lit >= 0.2, qPrintable(QString::number(lit)));
        QVERIFY(appHasLoaded("/libmpv.so"));
        QCOMPARE(ask("focus"), QString("channelRow_0"));

        // Escape asks to leave; Escape again closes the dialog and focus is back on the row.
        press("Escape");
        QCOMPARE(waitFor("focus", "exitLeave"), QString("exitLeave"));
        press("Escape");
        QCOMPARE(waitFor("focus", "channelRow_0"), QString("channelRow_0"));
        QCOMPARE(ask("page"), QString("IptvPlayerScreen"));

        // Leaving for good: back in the lobby on the card that opened the list.
        press("Escape");
        QCOMPARE(waitFor("focus", "exitLeave"), QString("exitLeave"));
        press("Return");
        QCOMPARE(waitFor("page", "IptvLobbyScreen"), QString("IptvLobbyScreen"));
        QCOMPARE(waitFor("focus", "cardBody"), QString("cardBody"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestKeyboardJourney t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_keyboard_journey.moc"
