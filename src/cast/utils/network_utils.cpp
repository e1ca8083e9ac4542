/*
 * Lists this machine's IPv4 addresses and picks one to use towards a given device.
 * getLocalIpAddress() feeds the list from localIpv4Addresses() into chooseLocalIpAddress(), which
 * depends on its arguments alone. The choice works on dotted text, through subnetPrefix() and
 * isPrivateAddress(), and does not look at the interfaces' real netmasks.
 */
#include "cast/utils/network_utils.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace NetworkUtils {

QStringList localIpv4Addresses()
{
    QStringList addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (ip.isLoopback() || ip.isLinkLocal())
                continue;
            addresses << ip.toString();
        }
    }
    return addresses;
}

std::optional<QString> chooseLocalIpAddress(const QStringList &addresses, const std::optional<QString> &targetDeviceIp)
{
    if (addresses.isEmpty())
        return std::nullopt;
    if (targetDeviceIp) {
        // A target that is not four dotted parts has no prefix, and the choice then falls through
        // to the private addresses as if no target were given.
        if (const auto prefix = subnetPrefix(*targetDeviceIp)) {
            for (const QString &address : addresses)
                if (subnetPrefix(address) == prefix)
                    return address;
        }
    }
    for (const QString &address : addresses)
        if (isPrivateAddress(address))
            return address;
    return addresses.first();
}

QCoro::Task<std::optional<QString>> getLocalIpAddress(std::optional<QString> targetDeviceIp)
{
    // Nothing is awaited, so the task is already finished when the caller gets it.
    co_return chooseLocalIpAddress(localIpv4Addresses(), targetDeviceIp);
}

bool isPrivateAddress(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    bool okFirst = false;
    bool okSecond = false;
    const int first = parts[0].toInt(&okFirst);
    const int second = parts[1].toInt(&okSecond);
    if (!okFirst || !okSecond)
        return false;
    // Only the first two parts decide: 172 followed by 20 is private, 172 followed by 32 is not.
    // The last two are not checked to be numbers.
    if (first == 10)
        return true;
    if (first == 172)
        return second >= 16 && second <= 31;
    if (first == 192)
        return second == 168;
    return false;
}

std::optional<QString> subnetPrefix(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    // The parts are joined as text without being checked as numbers, so prefixes match only when
    // spelled alike.
    return parts.mid(0, 3).join(QLatin1Char('.'));
}

} // namespace NetworkUtils
