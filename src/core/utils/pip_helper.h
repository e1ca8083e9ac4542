#pragma once
// Picture-in-picture notices from the native side, the hardware device id and the
// video view's "video stopped" notice. On this desktop no native side reports
// picture-in-picture, so the flag stays false.
#include "core/utils/observable_bool.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class PipHelper
{
public:
    static inline const QString kChannel = QStringLiteral("com.quorvane.iptvviremo/pip");

    // First call installs the handler of the picture-in-picture channel; later calls do nothing.
    static void initialize();
    static bool isInitialized();
    static ObservableBool *isInPipNotifier();
    // No hardware id on this platform: the device identity makes a random one.
    static QCoro::Task<std::optional<QString>> getHardwareDeviceId();
    static QCoro::Task<> setVideoPlaying();
};
