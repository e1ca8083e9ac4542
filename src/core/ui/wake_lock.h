#pragma once
// QML face of the wake lock helper (screens request it for their lifetime).
#include <QObject>

class WakeLock : public QObject
{
    Q_OBJECT
public:
    static WakeLock *instance();
    Q_INVOKABLE void request();
    Q_INVOKABLE void release();
};
