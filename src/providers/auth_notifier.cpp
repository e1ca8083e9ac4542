/*
 * Restores the stored portal session and publishes each step as a new AuthState. _loadSession()
 * reads the token and saved accounts from the secret store and the user from the preferences, then
 * asks the portal about the token. A 401 wipes the session, a valid answer refreshes the stored
 * user, and other outcomes fall back to what was stored. As a coroutine it can outlive its object,
 * so it checks self after each co_await before touching members.
 */
#include "providers/auth_notifier.h"

#include "core/app_config.h"
#include "core/log.h"
#include "core/net/http_client.h"
#include "core/portal_reply_caps.h"
#include "core/preferences.h"
#include "core/secrets/secret_migration.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>

namespace {
const QString kTokenKey = PreferenceKeys::authToken;
const QString kUserKey = PreferenceKeys::authUser;
const QString kSavedAccountsKey = PreferenceKeys::authSavedAccounts;
} // namespace

AuthNotifier::AuthNotifier(QObject *parent) : AuthNotifier(Options{}, parent) {}

AuthNotifier::AuthNotifier(Options options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    // This must precede _loadSession(), which dereferences the store without a check.
    if (!m_options.secrets)
        m_options.secrets = SecretStore::shared();
    // The coroutine runs at once up to its first real suspension, so its first state is published
    // inside this constructor, before a caller can connect to the signals.
    if (m_options.restoreOnStart)
        _loadSession(); // not awaited: watchers follow isLoading
}

AuthNotifier::~AuthNotifier() = default;

Preferences &AuthNotifier::prefs() const
{
    return m_options.preferences ? *m_options.preferences : Preferences::instance();
}

void AuthNotifier::publish(AuthState state)
{
    // The state is stored before the signals go out, so a slot that reads state() or a property
    // sees the new values.
    m_state = std::move(state);
    emit stateChanged(m_state);
    emit changed();
}

QCoro::Task<void> AuthNotifier::_loadSession()
{
    QPointer<AuthNotifier> self(this);
    // This copy keeps the secret store alive while the coroutine is suspended, even if the
    // notifier and its options are gone.
    std::shared_ptr<SecretStore> secrets = m_options.secrets;
    publish(m_state.copyWith(true));

    // Read the stored session; credentials come from the secret store.
    Preferences &store = prefs();
    const std::optional<QString> token = co_await SecretMigration::take(*secrets, store, kTokenKey);
    if (!self)
        co_return;
    const std::optional<QString> savedText = co_await SecretMigration::take(*secrets, store, kSavedAccountsKey);
    if (!self)
        co_return;
    const std::optional<QString> userText = store.getString(kUserKey);

    // An unreadable list is only logged and leaves this empty; the session itself is still
    // restored.
    QList<SavedAccount> saved;
    if (savedText) {
        QString error;
        if (auto list = SavedAccount::listFromJsonText(*savedText, &error))
            saved = *list;
        else
            Log::dev(QStringLiteral("[Auth] Error parsing saved accounts: ") + error);
    }

    // The common base of the states published below: the saved accounts with no user or token. The
    // branches that restore a session add those two.
    auto signedOut = [&saved] {
        AuthState s;
        s.savedAccounts = saved;
        return s;
    };

    // A session needs both parts; with one missing the portal is not asked at all.
    if (!token || !userText) {
        publish(signedOut());
        co_return;
    }

    // Check the session against the portal.
    HttpRequestOptions request;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token->toUtf8()}};
    request.deadlineMs = m_options.validateTimeoutMs;
    request.maxBodyBytes = PortalReplyCaps::kAnswerBytes;
    const HttpResponse response = co_await HttpClient::fetch(QUrl(AppConfig::portalBaseUrl() + QStringLiteral("/api/auth/validate")), request);
    if (!self)
        co_return;
    // No complete answer says nothing about the token, so nothing is erased and the offline
    // fallback below takes over.
    if (!response.completed()) {
        Log::dev(QStringLiteral("[Auth] Server validation failed or offline: ") + response.errorString);
    } else if (response.status == 401) {
        // The token goes first. If the notifier disappears during this wait, the leftover user
        // text does no harm, because the next start finds no token and publishes a signed-out
        // state.
        co_await SecretMigration::erase(*secrets, store, kTokenKey);
        if (!self)
            co_return;
        store.remove(kUserKey);
        publish(signedOut());
        Log::dev(QStringLiteral("[Auth] Invalid session cleared (401)."));
        co_return;
    } else if (response.status == 200) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            // An unreadable body with status 200 counts like being offline: it does not end the
            // session.
            Log::dev(QStringLiteral("[Auth] Server validation failed or offline: ")
                     + (parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("answer is not a JSON object")));
        } else if (doc.object().value(QStringLiteral("success")) == QJsonValue(true)) {
            QString error;
            // Only a JSON true for "success" leads here, not 1 or "true", and the user must parse
            // as well; otherwise the fallback decides.
            if (const auto user = UserModel::fromJson(doc.object().value(QStringLiteral("user")), &error)) {
                AuthState s = signedOut();
                s.user = *user;
                s.token = *token;
                publish(s);
                // Storing the portal's version of the user means that a later offline start shows
                // these details and not older ones.
                store.setString(kUserKey, QString::fromUtf8(user->toJsonText()));
                Log::dev(QStringLiteral("[Auth] Restored validated session: ") + user->username);
                co_return;
            }
            Log::dev(QStringLiteral("[Auth] Server validation failed or offline: ") + error);
        }
    }

    // Offline fallback: keep the stored user and token.
    QString error;
    QJsonParseError parseError;
    const QJsonDocument userDoc = QJsonDocument::fromJson(userText->toUtf8(), &parseError);
    std::optional<UserModel> user;
    if (parseError.error != QJsonParseError::NoError)
        error = parseError.errorString();
    else
        user = UserModel::fromJson(userDoc.isObject() ? QJsonValue(userDoc.object()) : QJsonValue(), &error);
    if (!user) {
        Log::dev(QStringLiteral("[Auth] Error loading session: ") + error);
        publish(AuthState{});
        co_return;
    }
    // The portal has not confirmed this token, so a published user and token do not prove that the
    // session is still accepted there.
    AuthState s = signedOut();
    s.user = *user;
    s.token = *token;
    publish(s);
    Log::dev(QStringLiteral("[Auth] Restored local session (offline fallback): ") + user->username);
}

QVariantMap AuthNotifier::userMap() const
{
    if (!m_state.user)
        return {};
    const UserModel &u = *m_state.user;
    // The email key is present even without an address; its value is then an invalid QVariant,
    // which QML sees as undefined.
    return {{QStringLiteral("id"), u.id},
            {QStringLiteral("username"), u.username},
            {QStringLiteral("email"), u.email ? QVariant(*u.email) : QVariant()},
            {QStringLiteral("isGuest"), u.isGuest},
            {QStringLiteral("avatarSeed"), u.avatarSeed},
            {QStringLiteral("emailVerified"), u.emailVerified},
            {QStringLiteral("language"), u.language}};
}

QString AuthNotifier::userName() const
{
    return m_state.user ? m_state.user->username : QString();
}

QString AuthNotifier::userLanguage() const
{
    return m_state.user ? m_state.user->language : QStringLiteral("es");
}
