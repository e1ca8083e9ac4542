// The programme guide's linked scrolls and its search field's focus report.
#include "apps/iptv_player/screens/player/guide_controller.h"

#include "core/ui/scroll_controller.h"

GuideController::GuideController(QObject *parent) : QObject(parent) {}

void GuideController::_linkScrollControllers()
{
    _epgChannelScrollController = new ScrollController(this);
    _epgGridScrollController = new ScrollController(this);
    connect(_epgChannelScrollController, &ScrollController::offsetChanged, this, [this](qreal offset) {
        if (_isSyncingChannelScroll)
            return;
        _isSyncingGridScroll = true;
        if (_epgGridScrollController->hasClients())
            _epgGridScrollController->jumpTo(offset);
        _isSyncingGridScroll = false;
    });
    connect(_epgGridScrollController, &ScrollController::offsetChanged, this, [this](qreal offset) {
        if (_isSyncingGridScroll)
            return;
        _isSyncingChannelScroll = true;
        if (_epgChannelScrollController->hasClients())
            _epgChannelScrollController->jumpTo(offset);
        _isSyncingChannelScroll = false;
    });
}

QObject *GuideController::epgChannelScrollControllerObject() const { return _epgChannelScrollController; }
QObject *GuideController::epgGridScrollControllerObject() const { return _epgGridScrollController; }

void GuideController::setSearchFieldHasFocus(bool focused)
{
    if (focused == m_searchFieldHasFocus)
        return;
    m_searchFieldHasFocus = focused;
    emit searchFieldHasFocusChanged();
}
