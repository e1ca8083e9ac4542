#include "apps/iptv_player/screens/player/recordings_controller.h"

void RecordingsController::dispose()
{
    QObject::disconnect(_downloadProgressSubscription);
}
