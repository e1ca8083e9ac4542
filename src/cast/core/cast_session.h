#pragma once
// One connection to a receiver (Chromecast or AirPlay). Subclasses implement
// connect, loadMedia and disconnect; the base keeps the state machine and the
// position, duration and volume reports, each announced as a signal from the event
// loop after it was added (a listener connected later misses earlier reports).
#include "cast/core/cast_device.h"
#include "cast/core/cast_media.h"
#include "cast/core/session_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>

class CastSession : public QObject
{
    Q_OBJECT
public:
    explicit CastSession(CastDevice device, QObject *parent = nullptr);
    ~CastSession() override;

    const CastDevice &device() const { return m_device; }
    SessionStateMachine &stateMachine() { return m_stateMachine; }
    const SessionStateMachine &stateMachine() const { return m_stateMachine; }
    SessionState state() const { return m_stateMachine.current(); }

    // QObject::connect stays usable next to the session's own connect().
    using QObject::connect;

    // Opens the connection to the receiver; fails with the receiver's or the platform's error.
    virtual QCoro::Task<void> connect() = 0;
    // Starts playing the media; returns at once when a load of this session is still running.
    virtual QCoro::Task<void> loadMedia(CastMedia media) = 0;
    // Closes everything; never fails because of the receiver and leaves the state disconnected.
    // (Hides QObject::disconnect; call QObject::disconnect explicitly for signal connections.)
    virtual QCoro::Task<void> disconnect() = 0;

    // Each adds one report, delivered to listeners from the event loop.
    void updatePosition(std::chrono::milliseconds position);
    void updateDuration(std::chrono::milliseconds duration);
    void updateVolume(double level);

signals:
    // The state stream (mirrors stateMachine().stateChanged).
    void stateChanged(SessionState state);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    // Receiver volume level, 0 to 1.
    void volumeChanged(double level);

private:
    CastDevice m_device;
    SessionStateMachine m_stateMachine;
};
