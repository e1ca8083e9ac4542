#pragma once
// The output of one discovery run: every event is the whole current device list.
// The producer adds lists, errors and the end; listeners get them from the event loop
// in the order they were added, so a listener connected right after the stream was
// returned misses nothing. Once closed, further adds are ignored.
#include "cast/core/cast_device.h"

#include <QObject>
#include <memory>

class DeviceListStream : public QObject, public std::enable_shared_from_this<DeviceListStream>
{
    Q_OBJECT
public:
    explicit DeviceListStream(QObject *parent = nullptr);

    // Producer side.
    bool isClosed() const { return m_closed; }
    void add(const CastDeviceList &devices);
    void addError(const QString &message);
    void close();

    // Consumer side: true once finished() has been delivered.
    bool isFinished() const { return m_finished; }

signals:
    void devicesChanged(const CastDeviceList &devices);
    void errorOccurred(const QString &message);
    void finished();

private:
    // Keeps the stream alive until a queued event is delivered, even when the producer
    // has already let go of it.
    std::shared_ptr<QObject> keepAlive();

    bool m_closed = false;
    bool m_finished = false;
};

using DeviceListStreamPtr = std::shared_ptr<DeviceListStream>;
