#pragma once
// Home of the casting control: the cast service (made on first use), receiver discovery,
// the connected session and what the player's cast button shows.
#include "cast/core/cast_device.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class CastService;
class CastSession;

class CastingController : public QObject
{
    Q_OBJECT
public:
    explicit CastingController(QObject *parent = nullptr) : QObject(parent) {}
    // The screen goes: discovery stops and the cast service is disposed (not awaited).
    void dispose();

private:
    std::shared_ptr<CastService> _castService;
    std::shared_ptr<CastSession> _castSession;
    bool _isDiscovering = false;
    QList<CastDevice> _discoveredDevices;
    QMetaObject::Connection _discoverySubscription;
    bool _isCasting = false;
    std::optional<QString> _castDeviceName;
};
