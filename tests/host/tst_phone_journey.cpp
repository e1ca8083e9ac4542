// The phone layout by remote alone, in a real window made phone-sized (the built app under Xvfb
// with a window manager, keys sent by xdotool, focus read through the app's probe):
// - upright (480 wide): the app bar's menu button opens the drawer, whose rail changes mode;
//   the guide's phone list is reached from its search field (Down, Return), its cards, play
//   buttons and programme rows are focus stops; the on-demand player's full-screen button too;
// - on its side (800 by 560): the picture leaves the list under it a usable height; full
//   screen and Escape come back to the playing channel's row.
#include "journey_lists.h"

#include <QtTest>

class TestPhoneJourney : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    RealWindowApp m_app;

    // The drawer opened from the app bar by keys, one of its rail's buttons pressed, and the
    // drawer closed (by the button, else by Back): focus is back on the menu button.
    bool drawerAction(const QString &button)
    {
        if (m_app.walk("Up", "mobileMenuButton", 8) != "mobileMenuButton" || !m_app.press("Return")
            || !m_app.waitFocusStartingWith("rail_").startsWith("rail_"))
            return false;
        if ((m_app.walk("Down", button) != button && m_app.walk("Up", button, 20) != button) || !m_app.press("Return"))
            return false;
        if (m_app.waitFor("focus", "mobileMenuButton", 3000) != "mobileMenuButton" && !m_app.press("Escape"))
            return false;
        return m_app.waitFor("focus", "mobileMenuButton") == "mobileMenuButton";
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(startOnTwoChannelsAndAFilm(m_media, m_app), "the media, the list or the app's window failed");
        QVERIFY(m_app.enterPlayerScreen());
        // Phone-sized once the app has laid out its window (it maximises it as it starts).
        QVERIFY(m_app.resize(480, 660));
        QVERIFY2(m_app.waitShown("IPTV Viremo - LIVE TV", 30000), qPrintable(m_app.ask("rect IptvPlayerScreen")));
    }
    void cleanupTestCase() { m_app.stop(); }

    void drawerAndPhoneGuideByKeys()
    {
        QVERIFY(drawerAction("rail_mode_epg"));
        QVERIFY(m_app.waitShown("IPTV Viremo - EPG"));
        // The search field, then the cards under it: by Down, and by Return.
        QCOMPARE(m_app.pressAndSettle("Down"), QString("guideSearchField"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("guideCardToggle_0"));
        QCOMPARE(m_app.pressAndSettle("Up"), QString("guideSearchField"));
        QCOMPARE(m_app.pressAndSettle("Return"), QString("guideCardToggle_0"));
        QCOMPARE(m_app.pressAndSettle("Right"), QString("guideCardPlay_0"));
        QCOMPARE(m_app.pressAndSettle("Left"), QString("guideCardToggle_0"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("guideCardToggle_1"));
        QCOMPARE(m_app.pressAndSettle("Up"), QString("guideCardToggle_0"));
        // Opened, the card's programmes are stops too; one opens its dialog, Back returns to it.
        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("Uno 0"));
        const QString programme = m_app.walk("Down", "guideCardProgramme_0_", 2, true);
        QVERIFY2(programme.startsWith("guideCardProgramme_0_"), qPrintable(programme));
        QVERIFY(m_app.press("Return"));
        QVERIFY(m_app.waitShown("Ver Canal"));
        QVERIFY(m_app.press("Escape"));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.ask("shows Ver Canal"), QString("none"), 10000);
        QCOMPARE(m_app.waitFor("focus", programme), programme);
    }

    // The on-demand player on a phone: its full-screen button is a focus stop above "Volver".
    void phoneFilmPlayerFullscreenByKeys()
    {
        QVERIFY(drawerAction("rail_mode_movies"));
        QVERIFY(m_app.waitShown("IPTV Viremo - MOVIES"));
        // Level 0: the rail beside the categories.
        QVERIFY(m_app.walk("Down", "rail_", 2, true).startsWith("rail_"));
        QVERIFY(m_app.walk("Right", "category_", 2, true).startsWith("category_"));
        QVERIFY(m_app.walk("Down", "category_Cine Accion", 6) == "category_Cine Accion" || m_app.walk("Up", "category_Cine Accion", 6) == "category_Cine Accion");
        QVERIFY(m_app.press("Return"));
        // Level 1: the header, the search field (Escape leaves it), the posters.
        QVERIFY(m_app.waitShown("Categorías"));
        QCOMPARE(m_app.walk("Down", "vodSearchField", 4), QString("vodSearchField"));
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(m_app.waitFor("focus", "posterCard_0"), QString("posterCard_0"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("focus", "detailPlayButton"), QString("detailPlayButton"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("focus", "vodPhoneBack"), QString("vodPhoneBack"));
        QCOMPARE(m_app.walk("Up", "vodFullscreenButton", 2), QString("vodFullscreenButton"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("focus", "exitFullscreenButton"), QString("exitFullscreenButton"));
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(m_app.waitFor("focus", "vodFullscreenButton"), QString("vodFullscreenButton"));
        QCOMPARE(m_app.pressAndSettle("Down"), QString("vodPhoneBack"));
        QVERIFY(m_app.press("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.ask("shows Volver") == "none", 10000);
    }

    void landscapeFullscreenBackToTheRowWithRoomForTheList()
    {
        QVERIFY(drawerAction("rail_mode_channels"));
        QVERIFY(m_app.waitShown("IPTV Viremo - LIVE TV"));
        // On its side a phone shows the title still playing alone; Escape shows the page.
        QVERIFY(m_app.resize(800, 560));
        QCOMPARE(m_app.waitFor("focus", "exitFullscreenButton", 30000), QString("exitFullscreenButton"));
        QVERIFY(m_app.press("Escape"));
        QVERIFY(m_app.waitShown("IPTV Viremo - LIVE TV"));
        QCOMPARE(m_app.walk("Down", "mobileChannelRow_1"), QString("mobileChannelRow_1"));
        QVERIFY(m_app.press("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.itemRect("mobilePlayerBox").isEmpty(), 20000);
        // The picture leaves the list room for its rows.
        const QRect list = m_app.itemRect("mobileChannelList");
        QVERIFY2(list.height() >= 150, qPrintable(QString::number(list.height())));
        QVERIFY(!m_app.itemRect("mobileChannelRow_1").intersected(list).isEmpty());
        // Full screen from the picture's button; Escape comes back to the playing row.
        QCOMPARE(m_app.walk("Up", "mobileFullscreenButton", 6), QString("mobileFullscreenButton"));
        QVERIFY(m_app.press("Return"));
        QCOMPARE(m_app.waitFor("focus", "exitFullscreenButton"), QString("exitFullscreenButton"));
        QVERIFY(m_app.press("Escape"));
        QCOMPARE(m_app.waitFor("focus", "mobileChannelRow_1"), QString("mobileChannelRow_1"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestPhoneJourney t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_phone_journey.moc"
