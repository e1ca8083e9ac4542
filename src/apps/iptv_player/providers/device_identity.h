#pragma once
// The id the portal knows this device by (six pairs of hexadecimal digits joined by ":"), and
// the portal page where the user uploads lists for it.
#include <QString>

namespace DeviceIdentity {

// A stored id is used as stored when it matches this (either separator, either letter case).
bool isValidId(const QString &id);
// Six pairs of characters drawn from "0123456789ABCDEF", joined by ":".
QString makeRandomId();
// The portal's upload page for a device (query values URI-component encoded).
QString uploadAddress(const QString &deviceId, const QString &deviceKey);

} // namespace DeviceIdentity
