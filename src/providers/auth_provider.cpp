/*
 * Builds the one session notifier on first use, ties the application locale to it and hands the
 * same object to C++ and QML.
 */
#include "providers/auth_provider.h"

#include "providers/auth_notifier.h"
#include "providers/locale_provider.h"

#include <QJSEngine>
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
        // Restoring waits until the connection stands; otherwise followSession() would miss the
        // first published state.
        auto *n = new AuthNotifier(AuthNotifier::Options{.restoreOnStart = false});
        QObject::connect(n, &AuthNotifier::stateChanged, n, &followSession);
        n->_loadSession(); // not awaited
        return n;
    }();
    return *notifier;
}

AuthNotifier *AuthNotifierQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    AuthNotifier *notifier = &authProvider();
    // Without this the QML engine could delete an object that C++ still uses.
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}
