#pragma once
// Multi-view: two or four channels at once, each slot with its own player, the sound of one
// of them. Whether the grid shows, how many slots it has, the channel of each slot and the
// audible slot; the slot options dialog and the channel chooser. Leaving the grid with Back
// keeps the slots; its close button empties them.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/screens/player/multiview/multi_view_chooser_model.h"
#include "apps/iptv_player/screens/player/multiview/multi_view_slots_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <array>
#include <memory>
#include <optional>

class PlayerScreenShell;

class MultiViewController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMultiView READ isMultiView WRITE setMultiView NOTIFY multiViewChanged)
    Q_PROPERTY(int screenCount READ screenCount NOTIFY layoutChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY layoutChanged)
    Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY layoutChanged)
    Q_PROPERTY(int activeSlotIndex READ activeSlotIndex NOTIFY activeSlotChanged)
    Q_PROPERTY(MultiViewSlotsModel *slots READ slotsModel CONSTANT)
    // The options dialog of one slot.
    Q_PROPERTY(bool isOptionsDialogOpen READ isOptionsDialogOpen NOTIFY optionsDialogChanged)
    Q_PROPERTY(int optionsSlot READ optionsSlot NOTIFY optionsDialogChanged)
    Q_PROPERTY(QString optionsTitle READ optionsTitle NOTIFY optionsDialogChanged)
    Q_PROPERTY(QString optionsAudioLabel READ optionsAudioLabel NOTIFY optionsDialogChanged)
    // The channel chooser of one slot.
    Q_PROPERTY(bool isChooserOpen READ isChooserOpen NOTIFY chooserChanged)
    Q_PROPERTY(int chooserSlot READ chooserSlot NOTIFY chooserChanged)
    Q_PROPERTY(QString chooserTitle READ chooserTitle NOTIFY chooserChanged)
    Q_PROPERTY(MultiViewChooserModel *chooserItems READ chooserItems CONSTANT)

public:
    static constexpr int kSlotCount = 4;

    explicit MultiViewController(PlayerScreenShell &shell, QObject *parent = nullptr);

    bool isMultiView() const { return _isMultiView; }
    void setMultiView(bool shown);
    int screenCount() const { return _multiViewScreenCount; }
    QString headerTitle() const;
    QString switchLabel() const;
    const std::optional<IptvChannelModel> &slot(int index) const { return _multiViewSlots.at(size_t(index)); }
    int activeSlotIndex() const { return _activeSlotIndex; }
    void setActiveSlotIndex(int index);
    MultiViewSlotsModel *slotsModel() const { return m_slots; }

    // The caller rebuilds after these. The rail opens the grid with the active channel in the
    // first slot when that slot is empty; leaving it closes its dialogs and keeps the slots.
    void assignMultiView(bool shown);
    void openWithActiveChannel(const std::optional<IptvChannelModel> &active);
    // Notifies what changed since the last call; the grid's slots follow here.
    void publish();

    // ---------------------------------------------------------------- the grid
    // The switch button: 2 <-> 4 slots; the sound moves to slot 0 when its slot is hidden.
    Q_INVOKABLE void switchScreenCount();
    // The close button: leaves the grid and empties every slot.
    Q_INVOKABLE void closeGrid();
    // A tap or an activation key on a slot: an empty one opens the chooser, the audible one
    // its options, any other filled one takes the sound.
    Q_INVOKABLE void activateSlot(int index);
    // The speaker badge of a filled slot.
    Q_INVOKABLE void makeSlotAudible(int index);

    // ---------------------------------------------------------------- slot options
    Q_INVOKABLE void _showSlotOptionsDialog(int index);
    Q_INVOKABLE void closeOptionsDialog();
    // The three rows: "Cambiar Canal", the audio row, "Quitar Canal".
    Q_INVOKABLE void optionsChangeChannel();
    Q_INVOKABLE void optionsMakeAudible();
    Q_INVOKABLE void optionsRemoveChannel();
    bool isOptionsDialogOpen() const { return m_optionsSlot >= 0; }
    int optionsSlot() const { return m_optionsSlot; }
    QString optionsTitle() const;
    QString optionsAudioLabel() const;

    // ---------------------------------------------------------------- channel chooser
    // Opens the chooser on the list as it is now; later changes of the list do not reach it.
    Q_INVOKABLE void _showChannelSelectorForSlot(int index);
    Q_INVOKABLE void closeChooser();
    // The search field's text; the list keeps the names holding it, trimmed.
    Q_INVOKABLE void setChooserFilter(const QString &text);
    // A tap or an activation key on a row: behind the parental gate for the entry's category,
    // the channel goes into the slot, which becomes the audible one, and the chooser closes.
    Q_INVOKABLE void chooseChannel(int row);
    QCoro::Task<bool> _chooseChannel(int row);
    // ArrowDown in the search field, ArrowUp on the first row: the other one takes focus.
    Q_INVOKABLE bool chooserFieldArrowDown();
    Q_INVOKABLE bool chooserFirstRowArrowUp();
    bool isChooserOpen() const { return m_chooserSlot >= 0; }
    int chooserSlot() const { return m_chooserSlot; }
    QString chooserTitle() const;
    MultiViewChooserModel *chooserItems() const { return m_chooser; }

    // Back closes an open dialog of the grid first; true when it did.
    bool closeDialogs();

signals:
    void multiViewChanged();
    void layoutChanged();
    void activeSlotChanged();
    void optionsDialogChanged();
    void chooserChanged();

private:
    bool isShownSlot(int index) const { return index >= 0 && index < _multiViewScreenCount; }
    void focusSlotAfterFrame(int index);

    PlayerScreenShell &m_shell;
    bool _isMultiView = false;
    int _multiViewScreenCount = 2;
    std::array<std::optional<IptvChannelModel>, kSlotCount> _multiViewSlots;
    int _activeSlotIndex = 0;

    MultiViewSlotsModel *m_slots = nullptr;
    int m_optionsSlot = -1;
    int m_chooserSlot = -1;
    // Each opening of the chooser; a choice answered after its chooser closed is dropped.
    int m_chooserOpening = 0;
    bool m_choosing = false;
    MultiViewChooserModel *m_chooser = nullptr;

    struct Published
    {
        bool multiView = false;
        int screenCount = 2;
        int activeSlot = 0;
    } m_published;
};
