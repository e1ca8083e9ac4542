/*
 * Runs a grid of two or four screens, each slot holding an optional channel, with one active slot
 * that carries the sound. Actions change the slots and ask the shell to rebuild; publish then
 * turns the state into model rows, and the views and players follow those rows. A filled slot can
 * open an options dialog and any shown slot a channel chooser, but the two are not open together.
 * A chosen channel enters its slot only after the parental gate, and only if the same chooser is
 * still open.
 */
#include "apps/iptv_player/screens/player/multi_view_controller.h"

#include "apps/iptv_player/screens/playable_stream_url.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "core/stream_kind.h"
#include "core/utils/detached_task.h"

#include <QPointer>

MultiViewController::MultiViewController(PlayerScreenShell &shell, QObject *parent)
    : QObject(parent), m_shell(shell), m_slots(new MultiViewSlotsModel(this)), m_chooser(new MultiViewChooserModel(this))
{
}

void MultiViewController::setMultiView(bool shown)
{
    if (shown == _isMultiView)
        return;
    assignMultiView(shown);
    m_shell.rebuild();
}

void MultiViewController::assignMultiView(bool shown)
{
    _isMultiView = shown;
    // Both dialogs belong to a slot of the grid and cannot outlive it. The channels stay in their
    // slots, so showing the grid again brings them back; closeGrid is the one that empties them.
    if (!shown)
        closeDialogs();
}

QString MultiViewController::headerTitle() const
{
    return QStringLiteral("Multi-View (%1 pantallas)").arg(_multiViewScreenCount);
}

QString MultiViewController::switchLabel() const
{
    // Names the layout that switchScreenCount would go to, not the current one.
    return QStringLiteral("Cambiar a %1 pantallas").arg(_multiViewScreenCount == 2 ? 4 : 2);
}

void MultiViewController::setActiveSlotIndex(int index)
{
    if (index < 0 || index >= kSlotCount || index == _activeSlotIndex)
        return;
    _activeSlotIndex = index;
    m_shell.rebuild();
}

void MultiViewController::openWithActiveChannel(const std::optional<IptvChannelModel> &active)
{
    _isMultiView = true;
    // The playing channel only fills an empty first slot, so a grid that was set up earlier keeps
    // its channels and its active slot. The caller has to rebuild.
    if (!_multiViewSlots[0] && active) {
        _multiViewSlots[0] = active;
        _activeSlotIndex = 0;
    }
}

void MultiViewController::publish()
{
    // One row per shown slot while the grid shows: the views and their players follow the rows.
    QVector<MultiViewSlotsModel::Row> rows;
    // With the grid hidden or the shell disposed the rows stay empty, which takes the slots and
    // their players away.
    if (_isMultiView && !m_shell.isDisposed()) {
        for (int i = 0; i < _multiViewScreenCount; ++i) {
            MultiViewSlotsModel::Row row;
            row.slotIndex = i;
            row.active = i == _activeSlotIndex;
            if (const auto &channel = _multiViewSlots.at(size_t(i))) {
                const QString playable = PlayableStreamUrl::forPlayer(channel->streamUrl, channel->type);
                row.filled = true;
                row.channelName = channel->name;
                // The key combines slot and address, so it changes when the slot gets another
                // stream and stays the same when only the active slot moves.
                row.playerKey = QStringLiteral("multiview_slot_%1_%2").arg(i).arg(playable);
                // An address the player refuses (a local path, another scheme) gets no player.
                if (StreamAddress::isPlayable(playable))
                    row.playerUrl = playable;
            }
            rows.append(row);
        }
    }
    m_slots->setRows(rows);

    const Published now{_isMultiView, _multiViewScreenCount, _activeSlotIndex};
    // Stored before the signals, so a handler that leads back here does not see the same change
    // twice.
    const Published before = std::exchange(m_published, now);
    if (now.multiView != before.multiView)
        emit multiViewChanged();
    if (now.screenCount != before.screenCount)
        emit layoutChanged();
    if (now.activeSlot != before.activeSlot)
        emit activeSlotChanged();
    // Slot 0 asks for focus when the grid is built.
    if (now.multiView && !before.multiView)
        focusSlotAfterFrame(0);
}

void MultiViewController::focusSlotAfterFrame(int index)
{
    m_shell.requestFocusAfterFrame(PlayerFocus::Target::MultiViewSlot, index);
}

// ---- the grid

void MultiViewController::switchScreenCount()
{
    if (!_isMultiView)
        return;
    _multiViewScreenCount = _multiViewScreenCount == 2 ? 4 : 2;
    // Going from four screens to two with slot 3 active would leave the sound on a hidden slot, so
    // it returns to slot 0. Channels in slots 2 and 3 are kept for the next switch to four.
    if (_activeSlotIndex >= _multiViewScreenCount)
        _activeSlotIndex = 0;
    m_shell.rebuild();
}

void MultiViewController::closeGrid()
{
    assignMultiView(false);
    for (auto &slot : _multiViewSlots)
        slot.reset();
    m_shell.rebuild();
}

void MultiViewController::activateSlot(int index)
{
    if (!_isMultiView || !isShownSlot(index))
        return;
    // An empty slot asks for a channel, the active one opens its options, and another filled slot
    // becomes active. Reaching the options of a silent slot therefore takes two activations.
    if (!_multiViewSlots.at(size_t(index)))
        _showChannelSelectorForSlot(index);
    else if (index == _activeSlotIndex)
        _showSlotOptionsDialog(index);
    else
        setActiveSlotIndex(index);
}

void MultiViewController::makeSlotAudible(int index)
{
    if (_isMultiView && isShownSlot(index))
        setActiveSlotIndex(index);
}

// ---- slot options

void MultiViewController::_showSlotOptionsDialog(int index)
{
    if (!_isMultiView || !isShownSlot(index) || !_multiViewSlots.at(size_t(index)) || isChooserOpen())
        return;
    m_optionsSlot = index;
    emit optionsDialogChanged();
}

void MultiViewController::closeOptionsDialog()
{
    if (m_optionsSlot < 0)
        return;
    m_optionsSlot = -1;
    emit optionsDialogChanged();
}

QString MultiViewController::optionsTitle() const
{
    return m_optionsSlot < 0 ? QString() : QStringLiteral("Opciones de Pantalla %1").arg(m_optionsSlot + 1);
}

QString MultiViewController::optionsAudioLabel() const
{
    return m_optionsSlot == _activeSlotIndex ? QStringLiteral("Audio Principal Activo")
                                             : QStringLiteral("Activar Audio para esta Pantalla");
}

void MultiViewController::optionsChangeChannel()
{
    // Closing the dialog sets m_optionsSlot to -1, so the index is copied first. The dialog must
    // be closed before the chooser opens, because the chooser refuses to open over it.
    const int index = m_optionsSlot;
    if (index < 0)
        return;
    closeOptionsDialog();
    _showChannelSelectorForSlot(index);
}

void MultiViewController::optionsMakeAudible()
{
    const int index = m_optionsSlot;
    if (index < 0)
        return;
    closeOptionsDialog();
    // Set directly rather than through setActiveSlotIndex, which would rebuild by itself and make
    // the call below a second one.
    _activeSlotIndex = index;
    m_shell.rebuild();
    focusSlotAfterFrame(index);
}

void MultiViewController::optionsRemoveChannel()
{
    const int index = m_optionsSlot;
    if (index < 0)
        return;
    closeOptionsDialog();
    // The audible slot stays where it is: removing its channel leaves every slot muted.
    _multiViewSlots[size_t(index)].reset();
    m_shell.rebuild();
    focusSlotAfterFrame(index);
}

// ---- channel chooser

void MultiViewController::_showChannelSelectorForSlot(int index)
{
    if (!_isMultiView || !isShownSlot(index) || isOptionsDialogOpen())
        return;
    // The whole list as it is now, shared with the channel list; later lists do not reach it.
    m_chooser->setSnapshot(m_shell.channelIndex());
    m_chooserSlot = index;
    // Numbers each opening, so that a PIN answer can be matched to the chooser it was asked from.
    ++m_chooserOpening;
    emit chooserChanged();
}

void MultiViewController::closeChooser()
{
    if (m_chooserSlot < 0)
        return;
    m_chooserSlot = -1;
    // Drops the chooser's hold on the channel index, which may belong to a list that has since
    // been replaced.
    m_chooser->setSnapshot(nullptr);
    emit chooserChanged();
}

QString MultiViewController::chooserTitle() const
{
    return m_chooserSlot < 0 ? QString() : QStringLiteral("Seleccionar Canal (Pantalla %1)").arg(m_chooserSlot + 1);
}

void MultiViewController::setChooserFilter(const QString &text)
{
    if (isChooserOpen())
        m_chooser->setFilter(text.trimmed());
}

void MultiViewController::chooseChannel(int row)
{
    runDetached(_chooseChannel(row));
}

QCoro::Task<bool> MultiViewController::_chooseChannel(int row)
{
    // m_choosing stops a second activation from asking for another PIN while the first is still
    // waiting.
    if (!isChooserOpen() || m_choosing || row < 0 || row >= m_chooser->count())
        co_return false;
    const int slotIndex = m_chooserSlot;
    const int opening = m_chooserOpening;
    // A copy, because the filter or the snapshot may change during the wait and the row would then
    // name another channel.
    const IptvChannelModel channel = m_chooser->at(row);
    // The chooser lists every entry, locked categories too: the gate asks for the PIN.
    m_choosing = true;
    QPointer<MultiViewController> self(this);
    const bool allowed = co_await m_shell.checkParentalPin(channel.category.value_or(QString()));
    // Checked before m_choosing is touched, since that member is gone if the controller was
    // destroyed.
    if (!self)
        co_return false;
    // Reset before the other checks, so a refused PIN does not block the next choice.
    m_choosing = false;
    // The slot alone is not enough: if the chooser for slot 1 is closed and opened again for slot
    // 1 during the wait, the slot matches but the opening has gone from 5 to 6, and the old answer
    // is dropped.
    if (!allowed || m_shell.isDisposed() || m_chooserSlot != slotIndex || m_chooserOpening != opening)
        co_return false;
    closeChooser();
    _multiViewSlots[size_t(slotIndex)] = channel;
    _activeSlotIndex = slotIndex;
    m_shell.rebuild();
    focusSlotAfterFrame(slotIndex);
    co_return true;
}

bool MultiViewController::chooserFieldArrowDown()
{
    // With no rows there is nothing to move to, so focus stays in the field.
    if (!isChooserOpen() || m_chooser->count() == 0)
        return false;
    m_shell.requestFocus(PlayerFocus::Target::MultiViewChooserFirstRow);
    return true;
}

bool MultiViewController::chooserFirstRowArrowUp()
{
    if (!isChooserOpen())
        return false;
    m_shell.requestFocus(PlayerFocus::Target::MultiViewChooserField);
    return true;
}

bool MultiViewController::closeDialogs()
{
    // Read before closing, because both calls below clear the state. The result tells the caller
    // whether there was anything to close.
    const bool open = isOptionsDialogOpen() || isChooserOpen();
    closeOptionsDialog();
    closeChooser();
    return open;
}
