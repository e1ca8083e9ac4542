/*
 * Sorts an address into a class by its leading bytes and compares classes by their enum order.
 * FetchScope holds the class of the stream's origin and measures each later address against it, so
 * the origin has to be set before allows can agree to anything.
 */
#include "core/net/address_class.h"

namespace AddressClass {

Kind classify(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    // Also true for a plain IPv4 address, so both forms share the checks below.
    if (mapped) {
        const quint8 a = quint8(v4 >> 24), b = quint8(v4 >> 16);
        if (a == 0 || a >= 224) // "this network", multicast, reserved and broadcast
            return Kind::Unroutable;
        if (a == 127)
            return Kind::Loopback;
        if (a == 169 && b == 254)
            return Kind::LinkLocal;
        // The masks keep the prefix bits of the second byte: 172.20.x.x gives 20 & 0xf0 = 16 and
        // is private, 172.32.x.x gives 32 and is not; 100.100.x.x gives 100 & 0xc0 = 64 and is
        // private.
        if (a == 10 || (a == 172 && (b & 0xf0) == 16) || (a == 192 && b == 168) || (a == 100 && (b & 0xc0) == 64))
            return Kind::Private;
        return Kind::Public;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return Kind::Unroutable;
    if (address.isLoopback())
        return Kind::Loopback;
    const Q_IPV6ADDR a = address.toIPv6Address();
    bool zero = true;
    for (int i = 0; i < 16; ++i)
        zero = zero && a[i] == 0;
    if (zero || a[0] == 0xff)
        return Kind::Unroutable; // unspecified, multicast
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80)
        return Kind::LinkLocal;
    if ((a[0] & 0xfe) == 0xfc)
        return Kind::Private;
    return Kind::Public;
}

bool mayReach(Kind origin, Kind target)
{
    // Unroutable has the highest enum value, so without this test such an origin would pass the
    // comparison below for every target.
    if (origin == Kind::Unroutable || target == Kind::Unroutable)
        return false;
    // A Private origin (1) reaches Public (0) and Private (1), but not LinkLocal (2).
    return int(target) <= int(origin);
}

QString name(Kind kind)
{
    switch (kind) {
    case Kind::Public: return QStringLiteral("public");
    case Kind::Private: return QStringLiteral("local network");
    case Kind::LinkLocal: return QStringLiteral("link-local");
    case Kind::Loopback: return QStringLiteral("this machine");
    case Kind::Unroutable: return QStringLiteral("unroutable");
    }
    return {};
}

} // namespace AddressClass

// An empty classifier is replaced by the default, since calling an empty std::function throws.
FetchScope::FetchScope(QString originHost, AddressClass::Classifier classify)
    : m_originHost(std::move(originHost)), m_classify(classify ? std::move(classify) : AddressClass::classify)
{
}

bool FetchScope::allows(const QHostAddress &address) const
{
    return m_originKind && AddressClass::mayReach(*m_originKind, m_classify(address));
}

QString FetchScope::refusal(const QHostAddress &address) const
{
    return QStringLiteral("Address refused: a stream on a %1 address may not lead to a %2 address")
        .arg(AddressClass::name(m_originKind.value_or(AddressClass::Kind::Unroutable)),
             AddressClass::name(m_classify(address)));
}
