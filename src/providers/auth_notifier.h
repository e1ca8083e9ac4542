#pragma once
// The portal user session: restored once at start from the stored token and
// user, checked against the portal, kept or dropped. Nothing here signs in or
// out; the token lives in the secret store, never in the preferences file.
#include "core/secrets/secret_store.h"
#include "models/auth_state.h"

#include <QObject>
#include <QVariantMap>
#include <QCoro/QCoroTask>
#include <memory>
#include <QtQml/qqml.h>

class Preferences;
class QJSEngine;
class QQmlEngine;

class AuthNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY changed)
    Q_PROPERTY(QVariantMap user READ userMap NOTIFY changed)
    Q_PROPERTY(QString userName READ userName NOTIFY changed)
    // The signed-in user's language ("es" when none): the application locale follows it.
    Q_PROPERTY(QString userLanguage READ userLanguage NOTIFY changed)
    Q_PROPERTY(int savedAccountCount READ savedAccountCount NOTIFY changed)
public:
    struct Options
    {
        std::shared_ptr<SecretStore> secrets; // the shared store when null
        Preferences *preferences = nullptr;   // the process-wide store when null
        int validateTimeoutMs = 4000;
        bool restoreOnStart = true;
    };

    explicit AuthNotifier(QObject *parent = nullptr);
    explicit AuthNotifier(Options options, QObject *parent = nullptr);
    ~AuthNotifier() override;

    const AuthState &state() const { return m_state; }
    std::optional<QString> token() const { return m_state.token; }

    // Restores and validates the stored session; never throws.
    QCoro::Task<void> _loadSession();

    bool isLoading() const { return m_state.isLoading; }
    bool isSignedIn() const { return m_state.isSignedIn(); }
    QVariantMap userMap() const;
    QString userName() const;
    QString userLanguage() const;
    int savedAccountCount() const { return int(m_state.savedAccounts.size()); }

signals:
    // Every published state, in order.
    void stateChanged(const AuthState &state);
    // The same moment for QML bindings.
    void changed();

private:
    void publish(AuthState state);
    Preferences &prefs() const;

    Options m_options;
    AuthState m_state;
};

// QML reaches the one app-wide instance as the singleton AuthProvider (module Viremo).
struct AuthNotifierQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(AuthNotifier)
    QML_NAMED_ELEMENT(AuthProvider)
    QML_SINGLETON
public:
    static AuthNotifier *create(QQmlEngine *, QJSEngine *);
};
