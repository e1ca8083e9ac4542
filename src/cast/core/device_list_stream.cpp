#include "cast/core/device_list_stream.h"

#include <QMetaObject>

DeviceListStream::DeviceListStream(QObject *parent) : QObject(parent) {}

void DeviceListStream::add(const CastDeviceList &devices)
{
    if (m_closed)
        return;
    QMetaObject::invokeMethod(this, [this, self = keepAlive(), devices] { emit devicesChanged(devices); }, Qt::QueuedConnection);
}

void DeviceListStream::addError(const QString &message)
{
    if (m_closed)
        return;
    QMetaObject::invokeMethod(this, [this, self = keepAlive(), message] { emit errorOccurred(message); }, Qt::QueuedConnection);
}

void DeviceListStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    QMetaObject::invokeMethod(
        this,
        [this, self = keepAlive()] {
            m_finished = true;
            emit finished();
        },
        Qt::QueuedConnection);
}

std::shared_ptr<QObject> DeviceListStream::keepAlive()
{
    const auto self = weak_from_this().lock();
    return self ? std::shared_ptr<QObject>(self, static_cast<QObject *>(this)) : nullptr;
}
