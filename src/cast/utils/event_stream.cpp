/*
 * Posts events, errors and the end to the object's own event queue, which keeps their order.
 * close() sets m_closed at once, while m_finished follows only when the queued end runs.
 */
#include "cast/utils/event_stream.h"

#include <QMetaObject>

EventStream::EventStream(QObject *parent) : QObject(parent) {}

void EventStream::deliver(std::function<void()> event)
{
    if (!accepts())
        return;
    QMetaObject::invokeMethod(this, [self = keepAlive(), event = std::move(event)] { event(); }, Qt::QueuedConnection);
}

void EventStream::addError(const QString &message)
{
    deliver([this, message] { emit errorOccurred(message); });
}

void EventStream::close()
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

std::shared_ptr<QObject> EventStream::keepAlive()
{
    // Null when no shared_ptr owns the stream; the queued call then holds no reference.
    const auto self = weak_from_this().lock();
    return self ? std::shared_ptr<QObject>(self, static_cast<QObject *>(this)) : nullptr;
}
