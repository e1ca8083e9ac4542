#include "cast/utils/mdns_service_stream.h"

#include <QMetaObject>

MdnsServiceStream::MdnsServiceStream(QObject *parent) : QObject(parent) {}

void MdnsServiceStream::add(const MdnsServiceInfo &info)
{
    if (m_closed || m_cancelled)
        return;
    QMetaObject::invokeMethod(this, [this, self = keepAlive(), info] { emit serviceFound(info); }, Qt::QueuedConnection);
}

void MdnsServiceStream::addError(const QString &message)
{
    if (m_closed || m_cancelled)
        return;
    QMetaObject::invokeMethod(this, [this, self = keepAlive(), message] { emit errorOccurred(message); }, Qt::QueuedConnection);
}

void MdnsServiceStream::close()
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

void MdnsServiceStream::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelRequested();
}

std::shared_ptr<QObject> MdnsServiceStream::keepAlive()
{
    const auto self = weak_from_this().lock();
    return self ? std::shared_ptr<QObject>(self, static_cast<QObject *>(this)) : nullptr;
}
