/*
 * Relays the state machine's changes and turns each position, duration and volume update into a
 * signal sent from the event loop.
 */
#include "cast/core/cast_session.h"

#include <QMetaObject>

CastSession::CastSession(CastDevice device, QObject *parent) : QObject(parent), m_device(std::move(device))
{
    // The machine already delivers from the event loop; relay directly.
    QObject::connect(&m_stateMachine, &SessionStateMachine::stateChanged, this, &CastSession::stateChanged);
}

CastSession::~CastSession() = default;

void CastSession::updatePosition(std::chrono::milliseconds position)
{
    const qint64 ms = position.count();
    // Queued so that listeners do not run inside the caller's code. With this as the context
    // object, Qt drops a pending report if the session is destroyed first. A position of 1.5 s
    // arrives as 1500.
    QMetaObject::invokeMethod(this, [this, ms] { emit positionChanged(ms); }, Qt::QueuedConnection);
}

void CastSession::updateDuration(std::chrono::milliseconds duration)
{
    const qint64 ms = duration.count();
    QMetaObject::invokeMethod(this, [this, ms] { emit durationChanged(ms); }, Qt::QueuedConnection);
}

void CastSession::updateVolume(double level)
{
    QMetaObject::invokeMethod(this, [this, level] { emit volumeChanged(level); }, Qt::QueuedConnection);
}
