/*
 * Passes found services to the base class for delivery and signals a cancel once, after setting
 * the flag.
 */
#include "cast/utils/mdns_service_stream.h"

void MdnsServiceStream::add(const MdnsServiceInfo &info)
{
    deliver([this, info] { emit serviceFound(info); });
}

void MdnsServiceStream::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelRequested();
}
