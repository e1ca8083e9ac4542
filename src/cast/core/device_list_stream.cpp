#include "cast/core/device_list_stream.h"

#include <QMetaObject>

DeviceListStream::DeviceListStream(QObject *parent) : QObject(parent) {}

void DeviceListStream::add(const CastDeviceList &devices)
{
    if (m_closed)
        return;
    QMetaObject::invokeMethod(this, [this, devices] { emit devicesChanged(devices); }, Qt::QueuedConnection);
}

void DeviceListStream::addError(const QString &message)
{
    if (m_closed)
        return;
    QMetaObject::invokeMethod(this, [this, message] { emit errorOccurred(message); }, Qt::QueuedConnection);
}

void DeviceListStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_finished = true;
            emit finished();
        },
        Qt::QueuedConnection);
}
