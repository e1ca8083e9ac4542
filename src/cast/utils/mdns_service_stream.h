#pragma once
// The output of one DNS-SD browse: one MdnsServiceInfo per resolved instance address.
// The consumer may cancel; the browse then stops at its next step and the stream ends.
#include "cast/utils/event_stream.h"
#include "cast/utils/mdns_service_info.h"

#include <memory>

class MdnsServiceStream : public EventStream
{
    Q_OBJECT
public:
    using EventStream::EventStream;

    // Producer side.
    void add(const MdnsServiceInfo &info);

    // Consumer side.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void serviceFound(const MdnsServiceInfo &info);
    void cancelRequested();

protected:
    bool accepts() const override { return EventStream::accepts() && !m_cancelled; }

private:
    bool m_cancelled = false;
};

using MdnsServiceStreamPtr = std::shared_ptr<MdnsServiceStream>;
