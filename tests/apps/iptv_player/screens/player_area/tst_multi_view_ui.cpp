// Multi-view in the assembled screen on the offscreen platform, four loopback HLS streams:
// the grid opens from the rail with slot 0 focused, the chooser fills a slot by keyboard,
// only the audible slot's engine has volume, a slot keeps its player while it shows the same
// channel, hidden slots lose theirs and get new ones when shown again, and "Quitar Canal" on
// the audible slot leaves every engine silent.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/navigation/navigator.h"
#include "core/qml_modules.h"
#include "media/mpv/mpv_engine.h"
#include "media/mpv_playback_engine.h"
#include "quick_test_helpers.h"
#include "screen_media_server.h"
#include "test_helpers.h"
#include "app_test.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickView>
#include <QtTest/QtTest>

using S = IptvPlayerScreenState;

class TestMultiViewUi : public QObject
{
    Q_OBJECT
    ScreenMediaServer m_media;
    QQuickView *m_view = nullptr;

    QQuickItem *screenItem() { return topPageNamed(m_view, QLatin1String("IptvPlayerScreen")); }
    S *state() { return screenItem() ? screenItem()->property("screenState").value<S *>() : nullptr; }
    MultiViewController *mv() { return state()->multiView(); }
    QQuickItem *find(const QString &name) { return findItemByName(m_view->contentItem(), name); }
    QString focusedName() { return focusedNameIn(m_view); }
    QQuickItem *slotPlayer(int slot) { return find(QStringLiteral("multiViewPlayer_%1").arg(slot)); }
    // The volume the slot's engine plays at (0 or 100), -1 while it has no engine.
    int volume(int slot)
    {
        QQuickItem *p = slotPlayer(slot);
        auto *ps = p ? p->property("playerState").value<IptvVideoPlayerState *>() : nullptr;
        auto *engine = ps ? qobject_cast<MpvPlaybackEngine *>(ps->player()) : nullptr;
        return engine ? engine->engine()->property("volume").toInt() : -1;
    }
    QList<int> volumes()
    {
        QList<int> out;
        for (int i = 0; i < mv()->screenCount(); ++i)
            out << volume(i);
        return out;
    }
    void press(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY2(item, qPrintable(name));
        item->forceActiveFocus();
        QTest::keyClick(m_view, Qt::Key_Return);
    }
    bool fill(int slot, const QString &name)
    {
        mv()->_showChannelSelectorForSlot(slot);
        mv()->setChooserFilter(name);
        return mv()->chooserItems()->count() == 1 && QCoro::waitFor(mv()->_chooseChannel(0));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.ok());
        for (int i = 0; i < 4; ++i)
            QVERIFY(m_media.makeHls(QStringLiteral("m%1").arg(i), 120));
        QVERIFY(showRootView(m_view, 1280, 720));
        IptvNotifier &iptv = iptvProvider();
        QVERIFY(startUpListsSettled());
        IptvState s = iptv.state();
        QList<IptvChannelModel> channels;
        for (int i = 0; i < 4; ++i) {
            IptvChannelModel c;
            c.name = QStringLiteral("Canal %1").arg(i);
            c.category = QStringLiteral("Cine");
            c.streamUrl = m_media.base() + QStringLiteral("/live/m%1.ts").arg(i); // plays as ".m3u8"
            channels.append(c);
        }
        s.channels = channels;
        iptv.publishForTesting(s);
        Navigator::navigatorKey()->push(QmlModules::playerScreen(), {{"initialMode", "Live TV"}});
        QTRY_VERIFY(state());
    }
    void cleanupTestCase() { delete m_view; }

    void gridAndChooserJourney()
    {
        IptvNotifier &iptv = iptvProvider();
        iptv.selectChannel(iptv.state().channels.first());
        QTRY_VERIFY(state()->playerArea()->hasActiveChannel());
        press("rail_sidebar_multiview");
        QTRY_COMPARE(state()->layoutKind(), S::LayoutKind::MultiView);
        QTRY_COMPARE(focusedName(), QString("multiViewSlot_0"));
        QCOMPARE(find("multiViewTitle")->property("text").toString(), QString("Multi-View (2 pantallas)"));
        QCOMPARE(find("multiViewSwitchLabel")->property("text").toString(), QString("Cambiar a 4 pantallas"));
        QCOMPARE(find("multiViewAddLabel_1")->property("text").toString(), QString("Añadir canal (Pantalla 2)"));
        // The main player is parked: only the slot plays.
        auto *main = screenItem()->property("mainPlayer").value<QQuickItem *>();
        QTRY_COMPARE(main->property("playerState").value<IptvVideoPlayerState *>()->streamUrl(), QString());
        QTRY_COMPARE(volumes(), QList<int>({100, -1}));

        // The chooser, by keyboard: field first, ArrowDown to the first row and back.
        QTest::keyClick(m_view, Qt::Key_Right);
        QTRY_COMPARE(focusedName(), QString("multiViewSlot_1"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QObject *chooser = screenItem()->findChild<QObject *>("multiViewChooserDialog");
        QVERIFY(chooser);
        QTRY_VERIFY(chooser->property("opened").toBool());
        QCOMPARE(chooser->property("width").toInt(), 340);
        QCOMPARE(chooser->property("height").toInt(), 420);
        QTRY_COMPARE(focusedName(), QString("multiViewChooserField"));
        QCOMPARE(find("multiViewChooserTitle")->property("text").toString(), QString("Seleccionar Canal (Pantalla 2)"));
        QCOMPARE(mv()->chooserItems()->count(), 4);
        for (char c : QByteArray("CANAL 2"))
            QTest::keyClick(m_view, c);
        QTRY_COMPARE(mv()->chooserItems()->count(), 1);
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QString("multiViewChooserRow_0"));
        QTest::keyClick(m_view, Qt::Key_Up);
        QTRY_COMPARE(focusedName(), QString("multiViewChooserField"));
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QString("multiViewChooserRow_0"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(!chooser->property("visible").toBool());
        QCOMPARE(mv()->slot(1)->name, QString("Canal 2"));
        QTRY_COMPARE(focusedName(), QString("multiViewSlot_1"));
        // Choosing made the slot audible; the first one is muted in its engine.
        QTRY_COMPARE(volumes(), QList<int>({0, 100}));
        QCOMPARE(find("multiViewName_1")->property("text").toString(), QString("Canal 2"));

        // Four slots, the last one audible.
        const QPointer<QQuickItem> p0 = slotPlayer(0), p1 = slotPlayer(1);
        press("multiViewSwitchButton");
        QTRY_COMPARE(mv()->screenCount(), 4);
        QVERIFY(fill(2, "Canal 1"));
        QVERIFY(fill(3, "Canal 3"));
        mv()->makeSlotAudible(3);
        QTRY_COMPARE(volumes(), QList<int>({0, 0, 0, 100}));
        const QPointer<QQuickItem> p2 = slotPlayer(2), p3 = slotPlayer(3);
        QVERIFY(p2 && p3);

        // Two slots: the sound goes to slot 0, the hidden slots' players go.
        press("multiViewSwitchButton");
        QTRY_COMPARE(mv()->screenCount(), 2);
        QCOMPARE(mv()->activeSlotIndex(), 0);
        QTRY_VERIFY(!p2 && !p3);
        QTRY_COMPARE(volumes(), QList<int>({100, 0}));
        QCOMPARE(slotPlayer(0), p0.data()); // the same players all along
        QCOMPARE(slotPlayer(1), p1.data());

        // Four again: the hidden slots show their channels with new players, muted.
        press("multiViewSwitchButton");
        QTRY_COMPARE(mv()->screenCount(), 4);
        QTRY_COMPARE(volumes(), QList<int>({100, 0, 0, 0}));
        QCOMPARE(find("multiViewName_3")->property("text").toString(), QString("Canal 3"));
        QCOMPARE(slotPlayer(0), p0.data());
        QCOMPARE(slotPlayer(1), p1.data());

        // The audible slot's options: "Quitar Canal" leaves every engine silent.
        press("multiViewSlot_0");
        QObject *options = screenItem()->findChild<QObject *>("multiViewOptionsDialog");
        QVERIFY(options);
        QTRY_VERIFY(options->property("opened").toBool());
        QTRY_COMPARE(focusedName(), QString("multiViewOptionChange"));
        QCOMPARE(find("multiViewOptionsTitle")->property("text").toString(), QString("Opciones de Pantalla 1"));
        QCOMPARE(find("multiViewOptionAudio")->property("label").toString(), QString("Audio Principal Activo"));
        // The dialog's arrows stay in it: down twice to "Quitar Canal".
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QString("multiViewOptionAudio"));
        QTest::keyClick(m_view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(), QString("multiViewOptionRemove"));
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(!options->property("visible").toBool());
        QTRY_VERIFY(!p0);
        QTRY_COMPARE(volumes(), QList<int>({-1, 0, 0, 0}));
        QTRY_COMPARE(focusedName(), QString("multiViewSlot_0"));

        // Escape in the search field leaves the field; Escape again closes the chooser and nothing else.
        QTest::keyClick(m_view, Qt::Key_Return);
        QTRY_VERIFY(chooser->property("opened").toBool());
        QTRY_COMPARE(focusedName(), QString("multiViewChooserField"));
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_VERIFY(focusedName() != QString("multiViewChooserField"));
        QVERIFY(chooser->property("visible").toBool());
        QTest::keyClick(m_view, Qt::Key_Escape);
        QTRY_VERIFY(!chooser->property("visible").toBool());
        QVERIFY(!mv()->isChooserOpen());
        QCOMPARE(state()->layoutKind(), S::LayoutKind::MultiView);

        // The close button leaves the grid and empties it; its players go.
        const QPointer<QQuickItem> left = slotPlayer(1);
        press("multiViewCloseButton");
        QTRY_COMPARE(state()->layoutKind(), S::LayoutKind::Desktop);
        QTRY_VERIFY(!left);
        QVERIFY(!mv()->slot(1) && !mv()->slot(2) && !mv()->slot(3));
    }
};

int main(int argc, char **argv) { return runScreenTest<TestMultiViewUi>(argc, argv); }

#include "tst_multi_view_ui.moc"
