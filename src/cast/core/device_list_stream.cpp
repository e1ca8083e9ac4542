/*
 * Publishes device lists; each event captures its own copy, unaffected by later changes to the
 * producer's list.
 */
#include "cast/core/device_list_stream.h"

void DeviceListStream::add(const CastDeviceList &devices)
{
    deliver([this, devices] { emit devicesChanged(devices); });
}
