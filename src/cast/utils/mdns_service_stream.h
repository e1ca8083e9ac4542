#pragma once
// The output of one DNS-SD browse: one MdnsServiceInfo per resolved instance address.
// Delivered from the event loop in the order added. The consumer may cancel; the
// browse then stops at its next step and the stream ends.
#include "cast/utils/mdns_service_info.h"

#include <QObject>
#include <memory>

class MdnsServiceStream : public QObject, public std::enable_shared_from_this<MdnsServiceStream>
{
    Q_OBJECT
public:
    explicit MdnsServiceStream(QObject *parent = nullptr);

    // Producer side.
    bool isClosed() const { return m_closed; }
    void add(const MdnsServiceInfo &info);
    void addError(const QString &message);
    void close();

    // Consumer side.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }

signals:
    void serviceFound(const MdnsServiceInfo &info);
    void errorOccurred(const QString &message);
    void finished();
    void cancelRequested();

private:
    // Keeps the stream alive until a queued event is delivered, even when the producer
    // has already let go of it.
    std::shared_ptr<QObject> keepAlive();

    bool m_closed = false;
    bool m_cancelled = false;
    bool m_finished = false;
};

using MdnsServiceStreamPtr = std::shared_ptr<MdnsServiceStream>;
