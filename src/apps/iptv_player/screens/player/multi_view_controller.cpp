#include "apps/iptv_player/screens/player/multi_view_controller.h"

#include "apps/iptv_player/screens/player/player_screen_shell.h"

void MultiViewController::setMultiView(bool shown)
{
    if (shown == _isMultiView)
        return;
    _isMultiView = shown;
    m_shell.rebuild();
}

void MultiViewController::setActiveSlotIndex(int index)
{
    if (index < 0 || index >= int(_multiViewSlots.size()) || index == _activeSlotIndex)
        return;
    _activeSlotIndex = index;
    m_shell.rebuild();
}

void MultiViewController::openWithActiveChannel(const std::optional<IptvChannelModel> &active)
{
    _isMultiView = true;
    if (!_multiViewSlots[0] && active) {
        _multiViewSlots[0] = active;
        _activeSlotIndex = 0;
    }
}

void MultiViewController::publish()
{
    if (std::exchange(m_publishedMultiView, _isMultiView) != _isMultiView)
        emit multiViewChanged();
}
