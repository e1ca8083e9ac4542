// Multi-view as state: the layout switch, which slot is audible and when, the options
// dialog, the chooser (snapshot, filter, parental gate) and the slot rows the grid's views
// and players follow. The players themselves are checked in tst_multi_view_ui.
#include "apps/iptv_player/screens/player/multiview/multi_view_chooser_model.h"
#include "apps/iptv_player/screens/player/multiview/multi_view_slots_model.h"
#include "generated_playlist.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>

using S = IptvPlayerScreenState;
using Row = MultiViewSlotsModel::Row;

namespace {
// Puts `name` in a slot through the chooser, as a user does; true when it went in.
bool choose(S &s, int slot, const QString &name)
{
    MultiViewController *mv = s.multiView();
    mv->_showChannelSelectorForSlot(slot);
    if (!mv->isChooserOpen())
        return false;
    mv->setChooserFilter(name);
    MultiViewChooserModel *items = mv->chooserItems();
    for (int row = 0; row < items->count(); ++row)
        if (items->at(row).name == name)
            return QCoro::waitFor(mv->_chooseChannel(row));
    return false;
}

// The audible rows: filled and active.
QList<int> audible(S &s)
{
    QList<int> out;
    for (const Row &r : s.multiView()->slotsModel()->rows())
        if (r.filled && r.active && !r.playerUrl.isEmpty())
            out << r.slotIndex;
    return out;
}

QStringList names(S &s)
{
    QStringList out;
    for (int i = 0; i < MultiViewController::kSlotCount; ++i)
        out << (s.multiView()->slot(i) ? s.multiView()->slot(i)->name : QString());
    return out;
}
} // namespace

class TestMultiView : public QObject
{
    Q_OBJECT

    // Four channels and the grid open on four slots, each filled, slot `active` audible.
    void fillFour(PlayerScreenFixture &f, int active)
    {
        f.setChannels({channel("Uno", "Cine"), channel("Dos", "Cine"), channel("Tres", "Deportes"), channel("Cuatro", std::nullopt)});
        auto &s = *f.screen;
        s._railAction("sidebar_multiview", false);
        QVERIFY(s.multiView()->isMultiView());
        s.multiView()->switchScreenCount();
        QCOMPARE(s.multiView()->screenCount(), 4);
        const QStringList channels{"Uno", "Dos", "Tres", "Cuatro"};
        for (int i = 0; i < 4; ++i)
            QVERIFY(choose(s, i, channels[i]));
        s.multiView()->makeSlotAudible(active);
        QCOMPARE(s.multiView()->activeSlotIndex(), active);
    }

private slots:
    void headerAndSwitchTexts()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        s._railAction("sidebar_multiview", false);
        MultiViewController *mv = s.multiView();
        QCOMPARE(mv->headerTitle(), QString("Multi-View (2 pantallas)"));
        QCOMPARE(mv->switchLabel(), QString("Cambiar a 4 pantallas"));
        QCOMPARE(mv->slotsModel()->count(), 2);
        mv->switchScreenCount();
        QCOMPARE(mv->headerTitle(), QString("Multi-View (4 pantallas)"));
        QCOMPARE(mv->switchLabel(), QString("Cambiar a 2 pantallas"));
        QCOMPARE(mv->slotsModel()->count(), 4);
        // No active channel and empty slots: empty slots, none with a player.
        for (const Row &r : mv->slotsModel()->rows())
            QVERIFY(!r.filled && r.playerUrl.isEmpty() && r.playerKey.isEmpty());
    }

    // Four to two with slot 3 audible: slot 0 takes the sound, slots 2 and 3 keep their
    // channels hidden (their rows, and so their players, go) and come back on four.
    void switchingLayoutsKeepsHiddenSlots()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        fillFour(f, 3);
        MultiViewSlotsModel *rows = s.multiView()->slotsModel();
        QCOMPARE(audible(s), QList<int>{3});
        const QPersistentModelIndex row0(rows->index(0)), row1(rows->index(1)), row3(rows->index(3));

        s.multiView()->switchScreenCount();
        QCOMPARE(s.multiView()->activeSlotIndex(), 0);
        QCOMPARE(rows->count(), 2);
        QVERIFY(!row3.isValid());
        QCOMPARE(names(s), QStringList({"Uno", "Dos", "Tres", "Cuatro"}));
        QCOMPARE(audible(s), QList<int>{0});

        s.multiView()->switchScreenCount();
        QCOMPARE(rows->count(), 4);
        QCOMPARE(rows->rows().at(2).channelName, QString("Tres"));
        QCOMPARE(rows->rows().at(3).channelName, QString("Cuatro"));
        QVERIFY(!rows->rows().at(3).playerUrl.isEmpty());
        QCOMPARE(audible(s), QList<int>{0});
        // The shown slots kept their rows (and so their players) through all of it.
        QVERIFY(row0.isValid() && row0.row() == 0);
        QVERIFY(row1.isValid() && row1.row() == 1);
    }

    // Each row is keyed by slot and playable address: sound changes keep it, a new channel remakes it.
    void playerKeysFollowTheAddress()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        fillFour(f, 0);
        MultiViewSlotsModel *rows = s.multiView()->slotsModel();
        // A live address without ".m3u8" plays in its HLS form.
        const QString playable = "http://127.0.0.1:9/L/Dos.m3u8";
        QCOMPARE(rows->rows().at(1).playerUrl, playable);
        QCOMPARE(rows->rows().at(1).playerKey, "multiview_slot_1_" + playable);
        const QPersistentModelIndex row1(rows->index(1)), row2(rows->index(2));
        const int remade = rows->remadeCount();

        s.multiView()->makeSlotAudible(1);
        s.multiView()->makeSlotAudible(2);
        QVERIFY(row1.isValid() && row2.isValid());
        QCOMPARE(rows->remadeCount(), remade);

        // The same channel chosen again keeps the player; another one gets a new one.
        QVERIFY(choose(s, 1, "Dos"));
        QVERIFY(row1.isValid());
        QVERIFY(choose(s, 2, "Uno"));
        QVERIFY(!row2.isValid());
        QCOMPARE(rows->remadeCount(), remade + 1);
        QCOMPARE(rows->rows().at(2).playerKey, QString("multiview_slot_2_http://127.0.0.1:9/L/Uno.m3u8"));
    }

    // Addresses the player refuses (a local file, another scheme) get no player; the slot
    // still shows the channel.
    void refusedAddressGetsNoPlayer()
    {
        PlayerScreenFixture f;
        IptvChannelModel file = channel("Fichero", "Cine");
        file.streamUrl = "file:///etc/hostname";
        IptvChannelModel path = channel("Ruta", "Cine");
        path.streamUrl = "/etc/hostname";
        f.setChannels({file, path});
        auto &s = f.open();
        s._railAction("sidebar_multiview", false);
        QVERIFY(choose(s, 0, "Fichero"));
        QVERIFY(choose(s, 1, "Ruta"));
        for (const Row &r : s.multiView()->slotsModel()->rows()) {
            QVERIFY(r.filled);
            QVERIFY2(r.playerUrl.isEmpty(), qPrintable(r.channelName));
        }
    }

    // Activating a filled slot that is not audible only moves the sound; again opens its
    // options; an empty slot opens the chooser.
    void activationRules()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        fillFour(f, 0);
        MultiViewController *mv = s.multiView();
        mv->activateSlot(2);
        QCOMPARE(mv->activeSlotIndex(), 2);
        QVERIFY(!mv->isOptionsDialogOpen() && !mv->isChooserOpen());
        mv->activateSlot(2);
        QVERIFY(mv->isOptionsDialogOpen());
        QCOMPARE(mv->optionsTitle(), QString("Opciones de Pantalla 3"));
        QCOMPARE(mv->optionsAudioLabel(), QString("Audio Principal Activo"));
        mv->closeOptionsDialog();
        mv->_showSlotOptionsDialog(1);
        QCOMPARE(mv->optionsAudioLabel(), QString("Activar Audio para esta Pantalla"));
        mv->optionsMakeAudible();
        QVERIFY(!mv->isOptionsDialogOpen());
        QCOMPARE(mv->activeSlotIndex(), 1);

        // "Quitar Canal" on the audible slot: it empties, stays the audible one, nothing has sound.
        mv->_showSlotOptionsDialog(1);
        mv->optionsRemoveChannel();
        QVERIFY(!mv->slot(1));
        QCOMPARE(mv->activeSlotIndex(), 1);
        QCOMPARE(audible(s), QList<int>{});
        // The empty slot now opens the chooser; "Cambiar Canal" does too.
        mv->activateSlot(1);
        QVERIFY(mv->isChooserOpen());
        QCOMPARE(mv->chooserTitle(), QString("Seleccionar Canal (Pantalla 2)"));
        mv->closeChooser();
        mv->_showSlotOptionsDialog(3);
        mv->optionsChangeChannel();
        QVERIFY(!mv->isOptionsDialogOpen());
        QCOMPARE(mv->chooserSlot(), 3);
        // Choosing makes the slot audible.
        QVERIFY(QCoro::waitFor(mv->_chooseChannel(0)));
        QCOMPARE(mv->activeSlotIndex(), 3);
        QCOMPARE(audible(s), QList<int>{3});
        QVERIFY(!mv->isChooserOpen());
    }

    // Back and the sleep timer leave the grid with the slots kept; the close button empties
    // them, and the rail then starts over from the active channel.
    void leavingTheGrid()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        fillFour(f, 2);
        QCOMPARE(s._handleBack(false), S::BackAction::LeftMultiView);
        QVERIFY(!s.multiView()->isMultiView());
        QCOMPARE(s.multiView()->slotsModel()->count(), 0); // the players go
        QCOMPARE(names(s), QStringList({"Uno", "Dos", "Tres", "Cuatro"}));

        s._railAction("sidebar_multiview", false);
        QCOMPARE(s.multiView()->slotsModel()->count(), 4);
        f.iptv->selectChannel(f.iptv->state().channels.at(1));
        s.playerTools()->_stopPlaybackAndClose();
        QVERIFY(!f.iptv->state().activeChannel);
        QVERIFY(!s.multiView()->isMultiView());
        QCOMPARE(names(s), QStringList({"Uno", "Dos", "Tres", "Cuatro"}));

        // Back with a dialog of the grid open closes the dialog first.
        s._railAction("sidebar_multiview", false);
        s.multiView()->_showChannelSelectorForSlot(0);
        QCOMPARE(s._handleBack(false), S::BackAction::ClosedDialog);
        QVERIFY(!s.multiView()->isChooserOpen());
        QVERIFY(s.multiView()->isMultiView());

        s.multiView()->closeGrid();
        QVERIFY(!s.multiView()->isMultiView());
        QCOMPARE(names(s), QStringList({"", "", "", ""}));
        f.iptv->selectChannel(f.iptv->state().channels.at(2));
        s._railAction("sidebar_multiview", false);
        QCOMPARE(names(s), QStringList({"Tres", "", "", ""}));
        QCOMPARE(s.multiView()->activeSlotIndex(), 0);
        // The layout is kept: still four slots.
        QCOMPARE(s.multiView()->slotsModel()->count(), 4);
    }

    // The chooser lists the whole list as it was when it opened, filtered by name (trimmed,
    // any case); a list published meanwhile does not reach it.
    void chooserSnapshotAndFilter()
    {
        PlayerScreenFixture f;
        f.setChannels({channel("La 1", "Generalistas"), channel("Cine Max", "Cine", IptvChannelModel::kTypeMovies),
                       channel("Radio Uno", std::nullopt, IptvChannelModel::kTypeRadios)});
        auto &s = f.open();
        s._railAction("sidebar_multiview", false);
        MultiViewController *mv = s.multiView();
        mv->_showChannelSelectorForSlot(1);
        MultiViewChooserModel *items = mv->chooserItems();
        QCOMPARE(items->count(), 3); // every type
        QCOMPARE(items->data(items->index(2), MultiViewChooserModel::CategoryRole).toString(), QString());
        f.setChannels({channel("Otra", "Cine")});
        QCOMPARE(items->count(), 3);
        mv->setChooserFilter("  MAX ");
        QCOMPARE(items->count(), 1);
        QCOMPARE(items->at(0).name, QString("Cine Max"));
        mv->setChooserFilter("");
        QCOMPARE(items->count(), 3);
        QVERIFY(QCoro::waitFor(mv->_chooseChannel(2)));
        QCOMPARE(mv->slot(1)->name, QString("Radio Uno"));
        // The next opening sees the new list.
        mv->_showChannelSelectorForSlot(0);
        QCOMPARE(items->count(), 1);
        QCOMPARE(items->at(0).name, QString("Otra"));
    }

    // On the 100,000-entry list the filter keeps exactly the entries whose name holds the text.
    void chooserFilterOnAHugeList()
    {
        PlayerScreenFixture f;
        const IptvChannelList list = generatedPlaylist(100000);
        f.setChannels(list);
        auto &s = f.open();
        s._railAction("sidebar_multiview", false);
        MultiViewController *mv = s.multiView();
        mv->_showChannelSelectorForSlot(0);
        QCOMPARE(mv->chooserItems()->count(), 100000);
        for (const QString query : {"max plus 1", "KIDS", "9999", "nada de esto"}) {
            mv->setChooserFilter(query);
            QStringList expected;
            for (const IptvChannelModel &c : list)
                if (c.name.toLower().contains(query.toLower()))
                    expected << c.name;
            QStringList shown;
            for (int row = 0; row < mv->chooserItems()->count(); ++row)
                shown << mv->chooserItems()->at(row).name;
            QCOMPARE(shown, expected);
        }
    }

    // The chooser lists locked categories too; choosing from one asks for the PIN, a refused
    // PIN leaves the slot as it was and the chooser open. Uncategorised entries come under "Otros".
    void chooserAsksForThePin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lock");
        QTest::newRow("category") << "Adulto" << "Adultos";
        QTest::newRow("no category") << "Suelto" << "Otros";
    }
    void chooserAsksForThePin()
    {
        QFETCH(QString, name);
        QFETCH(QString, lock);
        PlayerScreenFixture f;
        f.lock({lock}, pinDigest("1234"));
        f.setChannels({channel("Adulto", "Adultos"), channel("Suelto", std::nullopt), channel("Libre", "Cine")});
        auto &s = f.open();
        s._railAction("sidebar_multiview", false);
        MultiViewController *mv = s.multiView();
        ParentalGateController *gate = s.parentalGate();
        QTRY_VERIFY(gate->lockedCategories().contains(lock));

        mv->_showChannelSelectorForSlot(1);
        mv->setChooserFilter(name);
        QCOMPARE(mv->chooserItems()->count(), 1);
        auto refused = mv->_chooseChannel(0);
        QVERIFY(gate->isPinDialogOpen());
        QCOMPARE(gate->pinDialogCategory(), lock);
        gate->pinCancel();
        QVERIFY(!QCoro::waitFor(std::move(refused)));
        QVERIFY(!mv->slot(1));
        QVERIFY(mv->isChooserOpen());

        auto allowed = mv->_chooseChannel(0);
        QVERIFY(gate->isPinDialogOpen());
        for (int d : {1, 2, 3, 4})
            gate->pinKeyDigit(d);
        QVERIFY(QCoro::waitFor(std::move(allowed)));
        QCOMPARE(mv->slot(1)->name, name);
        QCOMPARE(mv->activeSlotIndex(), 1);
        QVERIFY(!mv->isChooserOpen());
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestMultiView t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_multi_view.moc"
