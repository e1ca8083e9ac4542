#pragma once
// The player screen's C++ types as QML sees them (module Viremo). They are named here
// rather than in their own headers so those headers stay free of QML declarations.
#include "apps/iptv_player/screens/category_sidebar_model.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/shown_channels_model.h"

#include <QtQml/qqml.h>

struct IptvPlayerScreenStateQmlType
{
    Q_GADGET
    QML_FOREIGN(IptvPlayerScreenState)
    QML_NAMED_ELEMENT(IptvPlayerScreenState)
};

struct ShownChannelsModelQmlType
{
    Q_GADGET
    QML_FOREIGN(ShownChannelsModel)
    QML_NAMED_ELEMENT(ShownChannelsModel)
    QML_UNCREATABLE("made by the screen state")
};

struct CategorySidebarModelQmlType
{
    Q_GADGET
    QML_FOREIGN(CategorySidebarModel)
    QML_NAMED_ELEMENT(CategorySidebarModel)
    QML_UNCREATABLE("made by the screen state")
};
