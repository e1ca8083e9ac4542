#include "apps/iptv_player/screens/player/casting_controller.h"

#include "cast/core/cast_service.h"
#include "cast/core/cast_session.h"

namespace {
QCoro::Task<void> disposeCastService(std::shared_ptr<CastService> service)
{
    // The service must outlive its own dispose task: the shared pointer lives in this frame.
    try {
        co_await service->dispose();
    } catch (...) {
    }
}
} // namespace

void CastingController::dispose()
{
    QObject::disconnect(_discoverySubscription);
    if (_castService)
        disposeCastService(std::exchange(_castService, nullptr));
    _castSession.reset();
}
