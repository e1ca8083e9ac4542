#pragma once
// DNS-SD browse of one service type over our own mDNS client.
#include "cast/utils/mdns_service_stream.h"

namespace MdnsDiscovery {

// Three PTR rounds 2 s apart; each new instance is resolved (SRV, then A of the target,
// then TXT) and yielded once per (SRV, A) answer pair. The stream ends when the rounds
// are over, at once when the mDNS client cannot start, or when the consumer cancels.
MdnsServiceStreamPtr discover(const QString &serviceType);

} // namespace MdnsDiscovery
