#include "cast/utils/mdns_discovery.h"

namespace MdnsDiscovery {

MdnsServiceStreamPtr discover(const QString &)
{
    auto stream = std::make_shared<MdnsServiceStream>();
    stream->close();
    return stream;
}

} // namespace MdnsDiscovery
