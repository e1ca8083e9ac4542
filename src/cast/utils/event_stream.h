#pragma once
// The shared half of the engine's event streams (device lists, mDNS services): a
// producer adds events, errors and the end; listeners get them from the event loop
// in the order they were added, so a listener connected right after the stream was
// returned misses nothing. Once closed, further adds are ignored. Subclasses add
// their own typed event signal and post it through deliver().
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class EventStream : public QObject, public std::enable_shared_from_this<EventStream>
{
    Q_OBJECT
public:
    explicit EventStream(QObject *parent = nullptr);

    // Producer side.
    bool isClosed() const { return m_closed; }
    void addError(const QString &message);
    void close();

    // Consumer side: true once finished() has been delivered.
    bool isFinished() const { return m_finished; }

signals:
    void errorOccurred(const QString &message);
    void finished();

protected:
    // Whether new events and errors are still taken.
    virtual bool accepts() const { return !m_closed; }
    // Queues event() (which emits the signal) for the event loop, unless the stream
    // no longer accepts events.
    void deliver(std::function<void()> event);

private:
    // Keeps the stream alive until a queued event is delivered, even when the producer
    // has already let go of it.
    std::shared_ptr<QObject> keepAlive();

    bool m_closed = false;
    bool m_finished = false;
};
