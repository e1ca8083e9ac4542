#include "apps/iptv_player/screens/player/player_tools_controller.h"

void PlayerToolsController::dispose()
{
    if (_sleepTimer)
        _sleepTimer->stop();
    delete _sleepTimer.data();
    if (_recordingTimer)
        _recordingTimer->stop();
    delete _recordingTimer.data();
}
