#pragma once
// Which addresses a fetch made on behalf of a stream may reach. A stream on a public address
// never leads the proxies to this machine, the local network or link-local services (a cloud
// metadata address, a router's page); a stream on the local network may lead to the local
// network; only a stream on this machine may lead back to this machine. The check runs on
// every resolved address, for every request of a redirect chain, and the connection then
// goes to the checked address itself (a second name lookup could answer differently).
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace AddressClass {

// Ordered by how far inside they lie.
enum class Kind { Public, Private, LinkLocal, Loopback, Unroutable };

// RFC 1918, 100.64/10 and fc00::/7 are Private; 169.254/16 and fe80::/10 LinkLocal; 127/8 and
// ::1 Loopback; unspecified, "this network" (0/8), multicast and broadcast Unroutable.
// An IPv4-mapped IPv6 address counts as its IPv4 address.
Kind classify(const QHostAddress &address);
using Classifier = std::function<Kind(const QHostAddress &)>;

// A fetch for a stream of class `origin` may connect to an address of class `target`.
bool mayReach(Kind origin, Kind target);

QString name(Kind kind);

} // namespace AddressClass

// The registered stream a chain of fetches belongs to. Shared by every fetch of that stream,
// so its own address is looked up once.
class FetchScope
{
public:
    explicit FetchScope(QString originHost, AddressClass::Classifier classify = AddressClass::classify);

    const QString &originHost() const { return m_originHost; }
    std::optional<AddressClass::Kind> originKind() const { return m_originKind; }
    // Set from the origin's resolved address (the first one, as a connection would use it).
    void setOriginAddress(const QHostAddress &address) { m_originKind = m_classify(address); }
    void setOriginUnresolvable() { m_originKind = AddressClass::Kind::Unroutable; }

    // The origin's class is known and `address` lies within its reach.
    bool allows(const QHostAddress &address) const;
    // The text of a refused address (no address in it: logs may be shared).
    QString refusal(const QHostAddress &address) const;

private:
    QString m_originHost;
    AddressClass::Classifier m_classify;
    std::optional<AddressClass::Kind> m_originKind;
};
using FetchScopePtr = std::shared_ptr<FetchScope>;
