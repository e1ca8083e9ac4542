#pragma once
// The one activation rule of the remote-navigable controls: Select, Enter and
// Numpad Enter act on key-down only, once per press. Their auto-repeats and
// releases are swallowed; every other key goes on to the app-wide bindings.
// QML reaches it as the singleton FocusKeys (module Viremo); FocusTile uses it.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class FocusKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Decision {
        Deliver, // a key-down: the control's own handler decides
        Handled, // repeat or release of an activation key: stops here
        Ignored, // anything else: travels on to the ancestors and the app-wide bindings
    };
    Q_ENUM(Decision)

    using QObject::QObject;

    static bool activationKey(int key);
    static Decision decision(bool pressed, int key, bool autoRepeat);

    Q_INVOKABLE bool isActivationKey(int key) const { return activationKey(key); }
    Q_INVOKABLE int decide(bool pressed, int key, bool autoRepeat) const { return decision(pressed, key, autoRepeat); }
};
