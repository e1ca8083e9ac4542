/*
 * Forwards the session's calls to one CastV2Channel, which is created together with the adapter
 * and stays the same throughout.
 */
#pragma once
// What the Chromecast session talks to: one CastV2Channel, connected once, closed once.
#include "cast/protocols/chromecast/cast_v2_channel.h"

class RealChannelAdapter
{
public:
    explicit RealChannelAdapter(QObject *owner) : m_channel(new CastV2Channel(owner)) {}

    QCoro::Task<void> connect(const QString &host, quint16 port, std::chrono::milliseconds limit)
    {
        return m_channel->connect(host, port, limit);
    }
    CastMessageStream *messageStream() const { return m_channel->messageStream(); }
    QCoro::Task<void> close() { return m_channel->close(); }
    CastV2Channel &channel() const { return *m_channel; }

private:
    // Not deleted by this class; the channel's constructor is given the owner.
    CastV2Channel *m_channel;
};
