#include "cast/utils/mdns_service_stream.h"

#include <QMetaObject>

MdnsServiceStream::MdnsServiceStream(QObject *parent) : QObject(parent) {}

void MdnsServiceStream::add(const MdnsServiceInfo &info)
{
    if (m_closed || m_cancelled)
        return;
    QMetaObject::invokeMethod(this, [this, info] { emit serviceFound(info); }, Qt::QueuedConnection);
}

void MdnsServiceStream::addError(const QString &message)
{
    if (m_closed || m_cancelled)
        return;
    QMetaObject::invokeMethod(this, [this, message] { emit errorOccurred(message); }, Qt::QueuedConnection);
}

void MdnsServiceStream::close()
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

void MdnsServiceStream::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelRequested();
}
