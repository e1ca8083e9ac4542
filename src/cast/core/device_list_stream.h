#pragma once
// The output of one discovery run: every event is the whole current device list.
#include "cast/core/cast_device.h"
#include "cast/utils/event_stream.h"

#include <memory>

class DeviceListStream : public EventStream
{
    Q_OBJECT
public:
    using EventStream::EventStream;

    // Producer side.
    void add(const CastDeviceList &devices);

signals:
    void devicesChanged(const CastDeviceList &devices);
};

using DeviceListStreamPtr = std::shared_ptr<DeviceListStream>;
