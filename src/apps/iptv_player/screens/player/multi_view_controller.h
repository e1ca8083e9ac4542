#pragma once
// Multi-view: whether the grid shows, how many screens it has, the channel of each slot and
// the audible slot. Leaving the grid keeps the slots.
#include "apps/iptv_player/models/iptv_channel_model.h"

#include <QObject>
#include <array>
#include <optional>

class PlayerScreenShell;

class MultiViewController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMultiView READ isMultiView WRITE setMultiView NOTIFY multiViewChanged)

public:
    explicit MultiViewController(PlayerScreenShell &shell, QObject *parent = nullptr) : QObject(parent), m_shell(shell) {}

    bool isMultiView() const { return _isMultiView; }
    void setMultiView(bool shown);
    const std::optional<IptvChannelModel> &slot(int index) const { return _multiViewSlots.at(size_t(index)); }
    int activeSlotIndex() const { return _activeSlotIndex; }
    void setActiveSlotIndex(int index);

    // The caller rebuilds after these. The rail opens the grid with the active channel in the
    // first slot when that slot is empty.
    void assignMultiView(bool shown) { _isMultiView = shown; }
    void openWithActiveChannel(const std::optional<IptvChannelModel> &active);
    // Notifies what changed since the last call.
    void publish();

signals:
    void multiViewChanged();

private:
    PlayerScreenShell &m_shell;
    bool _isMultiView = false;
    int _multiViewScreenCount = 2;
    std::array<std::optional<IptvChannelModel>, 4> _multiViewSlots;
    int _activeSlotIndex = 0;
    bool m_publishedMultiView = false;
};
