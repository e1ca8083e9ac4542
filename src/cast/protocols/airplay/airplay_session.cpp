#include "cast/protocols/airplay/airplay_session.h"

#include "cast/core/cast_exception.h"
#include "cast/core/cast_log.h"

AirPlaySession::AirPlaySession(CastDevice device, QObject *parent) : CastSession(std::move(device), parent) {}

QCoro::Task<void> AirPlaySession::connect()
{
    CastLog::write(QStringLiteral("AirPlay"), QStringLiteral("sender not available in this build"));
    throw CastException(QStringLiteral("AirPlay is not available in this version"));
    co_return;
}

QCoro::Task<void> AirPlaySession::loadMedia(CastMedia)
{
    throw StateError(QStringLiteral("AirPlaySession is not connected. Call connect() first."));
    co_return;
}

QCoro::Task<void> AirPlaySession::disconnect()
{
    stateMachine().transitionTo(SessionState::disconnected);
    co_return;
}
