#include "providers/auth_provider.h"

#include "core/qml_registry.h"
#include "providers/auth_notifier.h"
#include "providers/locale_provider.h"

#include <QQmlEngine>

namespace {
// The application locale follows the signed-in user's language.
void followSession(const AuthState &state)
{
    localeProvider().onSessionChanged(state.user && state.token ? std::optional<QString>(state.user->language) : std::nullopt);
}
} // namespace

AuthNotifier &authProvider()
{
    static AuthNotifier *notifier = [] {
        auto *n = new AuthNotifier(AuthNotifier::Options{.restoreOnStart = false});
        QObject::connect(n, &AuthNotifier::stateChanged, n, &followSession);
        n->_loadSession(); // not awaited
        return n;
    }();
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
