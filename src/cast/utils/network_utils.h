#pragma once
// Chooses this machine's IPv4 address: for the discovery self filter and for the
// address the media proxy binds to.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace NetworkUtils {

// The machine's IPv4 addresses in interface order, without loopback and link-local ones.
QStringList localIpv4Addresses();

// With a target: the first address in the target's /24; else the first private address;
// else the first address; none when there are no addresses.
std::optional<QString> chooseLocalIpAddress(const QStringList &addresses,
                                            const std::optional<QString> &targetDeviceIp = std::nullopt);

QCoro::Task<std::optional<QString>> getLocalIpAddress(std::optional<QString> targetDeviceIp = std::nullopt);

// 10/8, 172.16/12 and 192.168/16.
bool isPrivateAddress(const QString &address);

// "192.168.1" for "192.168.1.20"; none unless the text has exactly four dotted parts.
std::optional<QString> subnetPrefix(const QString &address);

} // namespace NetworkUtils
