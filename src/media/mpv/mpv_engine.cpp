/*
 * Turns libmpv's events into Qt signals and sends commands and property writes the other way. A
 * wake-up queues drainEvents, which empties the event queue through handleEvent; property changes
 * go on to deliverProperty, which records the value and either emits it or leaves it for
 * flushThrottled. One timer serves all throttled properties. Replies carry the id that command or
 * setProperty returned. Signal handlers may delete the engine, so the code that emits in a loop
 * checks for that before going on.
 */
#include "media/mpv/mpv_engine.h"

#include "media/mpv/mpv_library.h"
#include "media/mpv/mpv_names.h"
#include "media/mpv/mpv_node.h"

#include <QPointer>
#include <mpv/client.h>

MpvEngine::MpvEngine(const MpvOptions &options, const QString &logTag, QObject *parent)
    : QObject(parent), m_handle(MpvHandle::create(options, logTag)), m_logTag(logTag)
{
    m_throttleTimer.setSingleShot(true);
    connect(&m_throttleTimer, &QTimer::timeout, this, &MpvEngine::flushThrottled);
    // create returns an object even when it fails, so an invalid engine can exist; its commands,
    // reads and observers then do nothing.
    if (isValid())
        mpvLibrary().set_wakeup_callback(m_handle->get(), &MpvEngine::onWakeup, this);
}

MpvEngine::~MpvEngine()
{
    if (!isValid())
        return;
    mpv_handle *h = m_handle->get();
    // After this returns libmpv makes no further call into this object.
    mpvLibrary().set_wakeup_callback(h, nullptr, nullptr);
    // A render context may still hold the handle for a moment: stop sound and
    // network reads now rather than at its release.
    const char *stop[] = {MpvNames::Stop, nullptr};
    // Id 0 marks a command whose reply nobody waits for.
    mpvLibrary().command_async(h, 0, stop);
    m_handle.reset();
}

MpvOptions MpvEngine::headlessOptions()
{
    return {{MpvNames::Vo, "null", "no picture is shown anywhere"}, {MpvNames::Ao, "null", "no sound device is opened"}};
}

void MpvEngine::onWakeup(void *ctx)
{
    auto *self = static_cast<MpvEngine *>(ctx);
    // Coalesce: one queued drain covers every event that arrives before it runs.
    if (!self->m_wakeupPending.exchange(true))
        QMetaObject::invokeMethod(self, &MpvEngine::drainEvents, Qt::QueuedConnection);
}

void MpvEngine::drainEvents()
{
    // Cleared before draining, not after: an event arriving once the loop has seen an empty queue
    // must find the flag false and post another drain, or it would sit unread until a later
    // wake-up.
    m_wakeupPending.store(false);
    if (!isValid())
        return;
    // A signal handler may delete this engine; stop touching it at once then.
    QPointer<MpvEngine> alive(this);
    mpv_handle *h = m_handle->get();
    while (alive) {
        // Timeout 0 returns at once. The event belongs to libmpv and is valid only until the next
        // wait_event on this handle, so it is handled before the loop goes round.
        mpv_event *event = mpvLibrary().wait_event(h, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(event);
    }
}

void MpvEngine::handleEvent(const mpv_event *event)
{
    switch (event->event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *p = static_cast<const mpv_event_property *>(event->data);
        QVariant value;
        // An unavailable property arrives without a node; the value then stays invalid and is
        // still delivered, so observers learn that it is gone.
        if (p->format == MPV_FORMAT_NODE)
            value = MpvNode::toVariant(static_cast<const mpv_node *>(p->data));
        deliverProperty(QByteArray(p->name), value);
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto *m = static_cast<const mpv_event_log_message *>(event->data);
        QString text = QString::fromUtf8(m->text);
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        emit logMessage(QString::fromUtf8(m->prefix), QString::fromUtf8(m->level), text);
        break;
    }
    case MPV_EVENT_START_FILE:
        emit fileStarted();
        break;
    case MPV_EVENT_FILE_LOADED:
        emit fileLoaded();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *e = static_cast<const mpv_event_end_file *>(event->data);
        emit fileEnded(int(e->reason), e->reason == MPV_END_FILE_REASON_ERROR ? e->error : 0);
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackRestarted();
        break;
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event->reply_userdata)
            emit commandFinished(event->reply_userdata, event->error);
        break;
    case MPV_EVENT_SHUTDOWN:
        emit shutdown();
        break;
    default:
        break;
    }
}

void MpvEngine::deliverProperty(const QByteArray &name, const QVariant &value)
{
    m_observed.insert(name, value);
    auto it = m_throttles.find(name);
    if (it == m_throttles.end() || it->intervalMs <= 0) {
        emit propertyChanged(name, value);
        return;
    }
    Throttle &t = *it;
    if (!t.lastEmit.isValid() || t.lastEmit.elapsed() >= t.intervalMs) {
        // The state is updated before the emit and t is not touched after it, because a handler
        // may delete the engine.
        t.lastEmit.start();
        t.pending = false;
        emit propertyChanged(name, value);
        return;
    }
    t.pending = true;
    t.pendingValue = value;
    // With an interval of 250 ms and the last signal 100 ms ago, the wait is 150 ms. The minimum
    // of 1 covers the interval running out between the two elapsed() calls. The shared timer is
    // restarted only to fire earlier: 200 ms remaining becomes 150, 40 ms stays.
    const int wait = int(qMax<qint64>(1, t.intervalMs - t.lastEmit.elapsed()));
    if (!m_throttleTimer.isActive() || m_throttleTimer.remainingTime() > wait)
        m_throttleTimer.start(wait);
}

void MpvEngine::flushThrottled()
{
    QPointer<MpvEngine> alive(this);
    int nextWait = -1;
    for (auto it = m_throttles.begin(); it != m_throttles.end(); ++it) {
        Throttle &t = *it;
        if (!t.pending)
            continue;
        const qint64 left = t.intervalMs - t.lastEmit.elapsed();
        if (left > 0) {
            // Keeps the shortest remaining wait: 120 and 30 ms left give a timer of 30. A nextWait
            // of -1 means nothing is held back.
            nextWait = nextWait < 0 ? int(left) : qMin(nextWait, int(left));
            continue;
        }
        t.pending = false;
        t.lastEmit.start();
        // Copies, since the originals die with the engine if a handler deletes it.
        const QByteArray name = it.key();
        const QVariant value = t.pendingValue;
        emit propertyChanged(name, value);
        if (!alive)
            return;
    }
    if (nextWait >= 0)
        m_throttleTimer.start(nextWait);
}

quint64 MpvEngine::command(const QVariant &args)
{
    if (!isValid())
        return 0;
    MpvNode::Builder node(args);
    const quint64 id = m_nextId++;
    return mpvLibrary().command_node_async(m_handle->get(), id, node.node()) < 0 ? 0 : id;
}

quint64 MpvEngine::setProperty(const char *name, const QVariant &value)
{
    if (!isValid())
        return 0;
    MpvNode::Builder node(value);
    // Shares the counter with command(), because both kinds of reply arrive through
    // commandFinished and their ids must differ.
    const quint64 id = m_nextId++;
    return mpvLibrary().set_property_async(m_handle->get(), id, name, MPV_FORMAT_NODE, node.node()) < 0 ? 0 : id;
}

QVariant MpvEngine::property(const char *name) const
{
    if (!isValid())
        return {};
    mpv_node node;
    // On failure the node holds nothing to free; on success libmpv allocated its contents, which
    // must be released after the conversion.
    if (mpvLibrary().get_property(m_handle->get(), name, MPV_FORMAT_NODE, &node) < 0)
        return {};
    QVariant v = MpvNode::toVariant(&node);
    mpvLibrary().free_node_contents(&node);
    return v;
}

void MpvEngine::observe(const char *name, int minIntervalMs)
{
    if (!isValid())
        return;
    // Stored before observing, so the interval applies from the first report. That report still
    // passes at once, as lastEmit has not started yet.
    if (minIntervalMs > 0)
        m_throttles[QByteArray(name)].intervalMs = minIntervalMs;
    mpvLibrary().observe_property(m_handle->get(), 0, name, MPV_FORMAT_NODE);
}

void MpvEngine::requestLogMessages(const char *minLevel)
{
    if (isValid())
        mpvLibrary().request_log_messages(m_handle->get(), minLevel);
}

void MpvEngine::markSurfaceSettled()
{
    // The flag never goes back, so surfaceSettled is emitted at most once; an opener must check
    // isSurfaceSettled() before waiting for the signal.
    if (m_surfaceSettled)
        return;
    m_surfaceSettled = true;
    emit surfaceSettled();
}
