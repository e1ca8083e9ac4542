// The guide end to end in a real window (Xvfb, OpenGL): the app reads its list and its XMLTV
// guide from a loopback server; in the mode "EPG" a programme cell opens the programme
// dialog, "Ver Canal" starts the channel in the full-screen layout and its picture shows.
#include "../guide_xmltv.h"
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

class TestGuideWatchE2e : public QObject
{
    Q_OBJECT
    QQuickView *m_view = nullptr;

    QQuickItem *topPage() { return topPageOf(m_view); }
    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    QString focusedName() { return focusedNameIn(m_view); }
    // Row 0's cell of the programme on now.
    QQuickItem *nowCell()
    {
        QQuickItem *row = find("guideRow_0");
        if (row)
            for (QQuickItem *c : row->childItems())
                if (c->objectName().startsWith("guideCell_") && c->property("isNow").toBool())
                    return c;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(g_media && g_media->ok());
        QVERIFY(g_media->makeHls("uno", 240));
        const QString base = g_media->base();
        g_media->setText("/lists/tv.m3u", ("#EXTM3U\n"
                                           "#EXTINF:-1 tvg-id=\"g0\" group-title=\"Cultura\",Canal Uno\n"
                                           + base + "/live/uno.ts?token=abc\n")
                                              .toUtf8());
        g_media->setText("/lists/radio.m3u", "#EXTM3U\n");
        g_media->setText("/guiatv.xml", guideXmltv({QStringLiteral("Canal Uno")}, QDateTime::currentDateTime()));
        QVERIFY(showRootView(m_view, 1280, 720));
    }
    void cleanupTestCase() { delete m_view; }

    void programmeCellToWatchInFullscreen()
    {
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(waitUntil([&] { return !iptv.state().isLoading && !iptv.state().playlists.isEmpty(); }, 60000));
        QVERIFY(waitUntil([&] { return iptv.state().epgVersion > 0; }, 60000));
        const IptvPlaylistModel list = iptv.state().playlists.first();
        Navigator::navigatorKey()->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        QTRY_VERIFY(topPage() && topPage()->objectName() == "IptvPlayerScreen");
        iptv.selectPlaylist(list);
        QVERIFY(waitUntil([&] { return !iptv.state().isParsing && !iptv.state().channels.isEmpty(); }, 60000));
        S *state = topPage()->property("screenState").value<S *>();
        QVERIFY(state);
        state->liveList()->setCurrentMode(QStringLiteral("EPG"));
        // The list also holds the app's own channels: the guide's search keeps ours.
        state->liveList()->setSearchText(QStringLiteral("canal uno"));
        QTRY_COMPARE(state->guide()->rows()->rowCount(), 1);

        // Enter on the programme on now opens its dialog; Enter on "Ver Canal".
        QTRY_VERIFY_WITH_TIMEOUT(nowCell(), 10000);
        QStringList path;
        // Right into the row, then along it to the programme on now (cells are named by their place).
        const QString now = nowCell()->objectName();
        const int nowIndex = now.section('_', 2).toInt();
        QVERIFY2(arrowsReach(m_view, now, [nowIndex](const QString &focused) {
                     if (!focused.startsWith("guideCell_0_"))
                         return Qt::Key_Right;
                     return focused.section('_', 2).toInt() > nowIndex ? Qt::Key_Left : Qt::Key_Right;
                 }, 24, &path),
                 qPrintable(path.join(" > ") + " to " + now));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(state->guide()->isProgramDialogOpen());
        // The dialog opens with no button focused (or the focus keeper's choice): Down reaches
        // "Ver Canal", the first button; Up from the buttons under it.
        QTRY_VERIFY(find("programmeDialogWatch") && find("programmeDialogWatch")->isVisible());
        path.clear();
        QVERIFY2(arrowsReach(m_view, "programmeDialogWatch", [](const QString &focused) {
                     return focused == "programmeDialogRecord" || focused == "programmeDialogClose" ? Qt::Key_Up : Qt::Key_Down;
                 }, 6, &path),
                 qPrintable(path.join(" > ")));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(!state->guide()->isProgramDialogOpen());
        QTRY_VERIFY_WITH_TIMEOUT(iptv.state().activeChannel, 10000);
        QCOMPARE(iptv.state().activeChannel->name, QString("Canal Uno"));
        QTRY_COMPARE(state->layoutKind(), S::LayoutKind::Fullscreen);

        QQuickItem *slot = find("fullscreenPlayerSlot");
        QVERIFY(slot);
        QTRY_VERIFY(slot->isVisible());
        double share = 0;
        QVERIFY2(waitForLitMiddle(m_view, slot, &share, 90000), qPrintable(QStringLiteral("lit share %1").arg(share)));
    }
};

int main(int argc, char **argv) { return runScreenTest<TestGuideWatchE2e, ServicesAtMediaServer>(argc, argv, Picture::Drawn); }
#include "tst_guide_watch_e2e.moc"
