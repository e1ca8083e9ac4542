/*
 * Passes a native notice on to a shared flag: the handler that initialize() registers writes the
 * reported state to the notifier, whose listeners then hear of changes.
 */
#include "core/utils/pip_helper.h"

#include "core/log.h"
#include "core/platform/method_channel.h"

namespace {
bool installed = false;
}

void PipHelper::initialize()
{
    if (installed)
        return;
    installed = true;
    MethodChannelRegistry::instance().setHandler(kChannel, [](const QString &method, const QVariant &args) {
        if (method == QLatin1String("onPiPModeChanged")) {
            // QVariant would convert numbers and strings to bool, so the type is checked first.
            if (args.typeId() != QMetaType::Bool)
                return MethodCallResult::error(QStringLiteral("error"),
                                               QStringLiteral("onPiPModeChanged expects a boolean"));
            const bool inPip = args.toBool();
            isInPipNotifier()->setValue(inPip);
            Log::console(QStringLiteral("[PipHelper] PiP Mode Changed: ") + (inPip ? QStringLiteral("true") : QStringLiteral("false")));
        }
        // Other method names also end here and get success.
        return MethodCallResult::success();
    });
}

bool PipHelper::isInitialized() { return installed; }

ObservableBool *PipHelper::isInPipNotifier()
{
    // Made on first use and never deleted, so the pointer stays valid for listeners.
    static ObservableBool *notifier = new ObservableBool(false);
    return notifier;
}

QCoro::Task<std::optional<QString>> PipHelper::getHardwareDeviceId() { co_return std::nullopt; }

QCoro::Task<> PipHelper::setVideoPlaying() { co_return; }
