#pragma once
// The id the portal knows this device by: six pairs of hexadecimal digits joined by ":".
#include <QString>

namespace DeviceIdentity {

// A stored id is used as stored when it matches this (either separator, either letter case).
bool isValidId(const QString &id);
// Six pairs of characters drawn from "0123456789ABCDEF", joined by ":".
QString makeRandomId();

} // namespace DeviceIdentity
