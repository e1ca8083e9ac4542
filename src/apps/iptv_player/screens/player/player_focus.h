#pragma once
// What the player screen may ask to focus. C++ never holds a view item: a controller names
// the target (with a row and a column where it has them), the screen emits the request, and
// the view that owns the item resolves it and gives it focus.
#include <QObject>

namespace PlayerFocus {
Q_NAMESPACE

enum class Target {
    FirstChannelRow,  // the channel list's first row, which takes focus only when nothing holds it
    PlayerControls,   // the first player control, the aspect-ratio button
    GuideFirstCell,   // out of the guide's search field: its first channel cell, else its first programme cell
    GuideChannelCell, // the guide's channel column, row = index
    GuideProgramCell, // a guide programme cell, row = index, column = column
    DetailPlayButton, // the title detail panel's play button
    SeasonChip,       // the detail panel's first season chip
    EpisodeRow,       // an episode row of the shown season, row = index
    VodPlayerBack,    // the videoclub player's back button
    RecordingsTab,    // the recordings workspace's first tab
    GuideSearchField, // the guide's search field
    MultiViewSlot,            // a multi-view slot, index = the slot
    MultiViewChooserField,    // the multi-view channel chooser's search field
    MultiViewChooserFirstRow, // the chooser's first row
    SearchField,              // the shown workspace's search or filter field, once search mode opens
    PlayingChannelRow,        // the channel list's row of the playing channel, row = index
};
Q_ENUM_NS(Target)

} // namespace PlayerFocus
