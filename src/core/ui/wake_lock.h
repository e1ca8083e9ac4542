#pragma once
// QML face of the wake lock helper (screens request it for their lifetime).
#include <QObject>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

class WakeLock : public QObject
{
    Q_OBJECT
public:
    static WakeLock *instance();
    Q_INVOKABLE void request();
    Q_INVOKABLE void release();
};

// QML reaches the one app-wide instance as the singleton WakeLock (module Viremo).
struct WakeLockQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(WakeLock)
    QML_NAMED_ELEMENT(WakeLock)
    QML_SINGLETON
public:
    static WakeLock *create(QQmlEngine *, QJSEngine *);
};
