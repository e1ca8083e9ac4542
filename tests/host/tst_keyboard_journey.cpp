// The real app in a real window, by keyboard alone: the built program runs under Xvfb with a
// window manager (openbox) against a loopback portal, and every key is sent to its window by
// xdotool, as a remote-control user's would be. At each step the test asks the app, through
// its focus probe, which control holds focus:
// start-mode screen -> lobby -> player screen (first row focused) -> Enter plays it (a frame
// that is not black) -> exit dialog -> Escape closes it (focus back on the row) -> exit dialog
// again -> "Salir" -> lobby (focus back on the card).
#include "journey_lists.h"

#include <QtTest>

class TestKeyboardJourney : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    RealWindowApp m_app;

    QString ask(const QString &command) { return m_app.ask(command); }
    QString waitFor(const QString &command, const QString &expected, int ms = 20000) { return m_app.waitFor(command, expected, ms); }
    void press(const char *keyName) { QVERIFY(m_app.press(keyName)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        QVERIFY(m_media.makeHls(QStringLiteral("uno"), 120));
        m_media.setText("/api/apps/iptv_player/device-playlists", "{\"success\":true,\"playlists\":[]}");
        m_media.setText("/mine.m3u", "#EXTM3U\n#EXTINF:-1 group-title=\"Cultura\",Uno\n" + (m_media.base() + "/live/uno.m3u8\n").toUtf8()
                                         + "#EXTINF:-1 group-title=\"Cultura\",Dos\n" + (m_media.base() + "/live/dos.m3u8\n").toUtf8());
        // The app's own folders, with one private list already saved.
        QVERIFY(m_app.writePreferences(savedPrivateList(m_media.base() + "/mine.m3u")));
        QVERIFY2(m_app.start(m_media.base()), "the app's window never showed");
    }
    void cleanupTestCase() { m_app.stop(); }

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
        QVERIFY(!m_app.hasLoaded("/libmpv.so"));
        press("Return");

        // "Procesando Canales...", then the player screen with its first row focused.
        QCOMPARE(waitFor("page", "IptvPlayerScreen", 30000), QString("IptvPlayerScreen"));
        QCOMPARE(waitFor("focus", "channelRow_0"), QString("channelRow_0"));
        press("Return");
        // A picture that is not black.
        t.restart();
        double lit = 0;
        while (t.elapsed() < 60000 && (lit = m_app.litShareOf("mainPlayer")) < 0.2)
            QTest::qWait(500);
        QVERIFY2(lit >= 0.2, qPrintable(QString::number(lit)));
        QVERIFY(m_app.hasLoaded("/libmpv.so"));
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
