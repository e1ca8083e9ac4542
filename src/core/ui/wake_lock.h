#pragma once
// QML face of the wake lock helper (screens request it for their lifetime).
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

class WakeLock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // The one app-wide instance; QML does not own it.
    static WakeLock *create(QQmlEngine *, QJSEngine *);
    static WakeLock *instance();
    Q_INVOKABLE void request();
    Q_INVOKABLE void release();
};
