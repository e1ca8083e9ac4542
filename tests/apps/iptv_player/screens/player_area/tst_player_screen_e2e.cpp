// End to end in a real window (Xvfb, OpenGL): the app's lists come from a loopback
// server, the player screen opens on the first list, a channel is chosen with the
// keyboard, and its picture (libmpv through the render API) shows in the player area.
#include "app_test.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "quick_test_helpers.h"
#include "screen_media_server.h"
#include "test_helpers.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QtTest/QtTest>

using S = IptvPlayerScreenState;

class TestPlayerScreenE2e : public QObject
{
    Q_OBJECT
    QQuickView *m_view = nullptr;

    QQuickItem *topPage() { return topPageOf(m_view); }
    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    // The channel row holding focus ("channelRow_<index>"), or "".
    QString focusedRowName()
    {
        for (QQuickItem *f = m_view->activeFocusItem(); f; f = f->parentItem())
            if (f->objectName().startsWith(QLatin1String("channelRow_")))
                return f->objectName();
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(g_media && g_media->ok());
        QVERIFY(g_media->makeHls("uno", 240));
        QVERIFY(g_media->makeHls("dos", 240));
        const QString base = g_media->base();
        // The list's entries carry a token and the ".ts" form; the screen plays their HLS form.
        g_media->setText("/lists/tv.m3u",
                         ("#EXTM3U\n"
                          "#EXTINF:-1 tvg-id=\"uno\" tvg-name=\"Canal Uno\" group-title=\"Cultura\",Canal Uno\n"
                          + base + "/live/uno.ts?token=abc\n"
                          "#EXTINF:-1 tvg-id=\"dos\" tvg-name=\"Canal Dos\" group-title=\"Cultura\",Canal Dos\n"
                          + base + "/live/dos.ts?token=abc\n")
                             .toUtf8());
        g_media->setText("/lists/radio.m3u", "#EXTM3U\n");

        QVERIFY(showRootView(m_view, 1280, 720));
    }
    void cleanupTestCase() { delete m_view; }

    void choosesAChannelByKeyboardAndShowsItsPicture()
    {
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(waitUntil([&] { return !iptv.state().isLoading && !iptv.state().playlists.isEmpty(); }, 60000));
        const IptvPlaylistModel list = iptv.state().playlists.first();
        QCOMPARE(list.url, g_media->base() + "/lists/tv.m3u");

        // The lobby's step: the list is chosen and the player screen pushed over it.
        Navigator::navigatorKey()->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        QTRY_VERIFY(topPage() && topPage()->objectName() == "IptvPlayerScreen");
        iptv.selectPlaylist(list);
        QVERIFY(waitUntil([&] { return !iptv.state().isParsing && iptv.state().activePlaylist; }, 60000));
        QVERIFY2(!iptv.state().channels.isEmpty(), "the list gave no entries");
        QStringList names;
        for (const IptvChannelModel &c : iptv.state().channels)
            names << c.name;
        QVERIFY2(names.contains("Canal Uno") && names.contains("Canal Dos"), qPrintable(names.join(", ")));
        QTRY_COMPARE(topPage()->property("screenState").value<S *>()->liveList()->selectedCategoryText(), QString("Cultura"));
        QVERIFY(find("selectChannelPlaceholder")->isVisible());

        // Keyboard: from the rail to the channel list, down to the second channel, Enter.
        QQuickItem *rail = find("rail_mode_channels");
        QVERIFY(rail);
        rail->forceActiveFocus();
        for (int i = 0; i < 4 && focusedRowName().isEmpty(); ++i) {
            QTest::keyClick(m_view, Qt::Key_Right);
            QTest::qWait(50);
        }
        QVERIFY2(!focusedRowName().isEmpty(), "no channel row took focus from the rail");
        for (int i = 0; i < 4 && focusedRowName() != "channelRow_1"; ++i) {
            QTest::keyClick(m_view, Qt::Key_Down);
            QTest::qWait(50);
        }
        QCOMPARE(focusedRowName(), QString("channelRow_1"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(iptv.state().activeChannel, 10000);
        QCOMPARE(iptv.state().activeChannel->name, QString("Canal Dos"));

        // The HLS form of the entry, token kept, reaches the engine; the picture shows.
        QVERIFY(waitUntil([&] { return g_media->count("/live/dos.m3u8") >= 1; }, 60000));
        QCOMPARE(g_media->count("/live/dos.ts"), 0);
        QQuickItem *area = find("playerArea");
        QVERIFY(area);
        double share = 0;
        QVERIFY2(waitForLitMiddle(m_view, area, &share, 90000), qPrintable(QStringLiteral("lit share %1").arg(share)));
    }
};

int main(int argc, char **argv) { return runScreenTest<TestPlayerScreenE2e, ServicesAtMediaServer>(argc, argv, Picture::Drawn); }
#include "tst_player_screen_e2e.moc"
