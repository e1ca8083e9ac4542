#pragma once
// Session states and the moves allowed between them.
#include <QObject>
#include <QString>

enum class SessionState { disconnected, connecting, connected, loading, playing, paused, buffering, idle };

// "playing" (the value name).
QString sessionStateName(SessionState state);
// "SessionState.playing" (the text form).
QString sessionStateText(SessionState state);

// Holds the current state and announces each change on stateChanged, delivered from
// the event loop after the move (listeners connected later miss earlier moves).
class SessionStateMachine : public QObject
{
    Q_OBJECT
public:
    explicit SessionStateMachine(QObject *parent = nullptr);

    SessionState current() const { return m_current; }

    // Moving to disconnected is always allowed; other moves follow the transition table.
    bool canTransitionTo(SessionState target) const;
    static bool isAllowed(SessionState from, SessionState to);

    // Same state: nothing happens. Allowed: moves and announces. Otherwise throws
    // StateError("Invalid transition from SessionState.x to SessionState.y").
    void transitionTo(SessionState target);

    // The guarded move for receiver reports: moves only when allowed; true when the
    // state is target afterwards.
    bool tryTransitionTo(SessionState target);

signals:
    void stateChanged(SessionState state);

private:
    SessionState m_current = SessionState::disconnected;
};

Q_DECLARE_METATYPE(SessionState)
