#include "providers/auth_provider.h"

#include "core/qml_registry.h"
#include "providers/auth_notifier.h"

#include <QQmlEngine>

AuthNotifier &authProvider()
{
    static AuthNotifier *notifier = new AuthNotifier();
    return *notifier;
}

namespace {
const bool registered = QmlRegistry::add([] {
    qmlRegisterSingletonType<AuthNotifier>("Viremo", 1, 0, "AuthProvider", [](QQmlEngine *, QJSEngine *) -> QObject * {
        AuthNotifier *n = &authProvider();
        QQmlEngine::setObjectOwnership(n, QQmlEngine::CppOwnership);
        return n;
    });
});
} // namespace
