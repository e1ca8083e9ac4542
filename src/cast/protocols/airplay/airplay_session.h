#pragma once
// Session for an AirPlay receiver. The AirPlay sender is not part of this build yet:
// connect fails with a CastException saying so; disconnect is harmless.
#include "cast/core/cast_session.h"

class AirPlaySession : public CastSession
{
    Q_OBJECT
public:
    explicit AirPlaySession(CastDevice device, QObject *parent = nullptr);

    QCoro::Task<void> connect() override;
    QCoro::Task<void> loadMedia(CastMedia media) override;
    QCoro::Task<void> disconnect() override;
};
