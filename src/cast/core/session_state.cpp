/*
 * Keeps the state of a cast session and refuses moves that the table does not list. Both ways to
 * move ask the same table; one throws on a refused move, the other returns false. The state
 * changes at once, while the signal is queued, so a listener may run when the state has already
 * moved on.
 */
#include "cast/core/session_state.h"

#include "cast/core/cast_exception.h"

#include <QMetaObject>

QString sessionStateName(SessionState state)
{
    switch (state) {
    case SessionState::disconnected: return QStringLiteral("disconnected");
    case SessionState::connecting: return QStringLiteral("connecting");
    case SessionState::connected: return QStringLiteral("connected");
    case SessionState::loading: return QStringLiteral("loading");
    case SessionState::playing: return QStringLiteral("playing");
    case SessionState::paused: return QStringLiteral("paused");
    case SessionState::buffering: return QStringLiteral("buffering");
    case SessionState::idle: return QStringLiteral("idle");
    }
    return {};
}

QString sessionStateText(SessionState state) { return QStringLiteral("SessionState.") + sessionStateName(state); }

SessionStateMachine::SessionStateMachine(QObject *parent) : QObject(parent) {}

// The table lists no move from a state to itself, so callers handle that case before asking. Media
// can be loaded again from playing, paused, buffering or idle without a new connection.
bool SessionStateMachine::isAllowed(SessionState from, SessionState to)
{
    using S = SessionState;
    if (to == S::disconnected)
        return true;
    switch (from) {
    // A session has to pass through connecting and connected: a move from disconnected straight to
    // loading is refused.
    case S::disconnected: return to == S::connecting;
    case S::connecting: return to == S::connected;
    case S::connected: return to == S::loading;
    case S::loading: return to == S::playing || to == S::buffering || to == S::paused || to == S::idle;
    case S::playing: return to == S::paused || to == S::buffering || to == S::idle || to == S::loading;
    case S::paused: return to == S::playing || to == S::idle || to == S::loading;
    case S::buffering: return to == S::playing || to == S::loading || to == S::paused;
    case S::idle: return to == S::loading || to == S::buffering || to == S::playing || to == S::paused;
    }
    return false;
}

bool SessionStateMachine::canTransitionTo(SessionState target) const { return isAllowed(m_current, target); }

void SessionStateMachine::transitionTo(SessionState target)
{
    if (target == m_current)
        return;
    // The throw comes before the assignment, so a refused move leaves the state as it was and
    // queues no signal.
    if (!canTransitionTo(target))
        throw StateError(QStringLiteral("Invalid transition from %1 to %2")
                             .arg(sessionStateText(m_current), sessionStateText(target)));
    // The queued call carries its own target: after playing, paused, playing in one go, listeners
    // get both moves in order, though current() already says playing for both. With this object as
    // context, calls still pending when it is destroyed are dropped.
    m_current = target;
    // Listeners hear of the move after the mover's code has returned.
    QMetaObject::invokeMethod(this, [this, target] { emit stateChanged(target); }, Qt::QueuedConnection);
}

bool SessionStateMachine::tryTransitionTo(SessionState target)
{
    if (target == m_current)
        return true;
    if (!canTransitionTo(target))
        return false;
    transitionTo(target);
    return true;
}
