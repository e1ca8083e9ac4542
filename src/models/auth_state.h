#pragma once
// The user session: immutable, replaced as a whole on every change.
#include "models/saved_account.h"
#include "models/user_model.h"

#include <QList>
#include <optional>

struct AuthState
{
    std::optional<UserModel> user;
    std::optional<QString> token; // not none means signed in
    bool isLoading = false;       // the stored session is being restored
    QList<SavedAccount> savedAccounts;

    AuthState copyWith(bool newIsLoading) const
    {
        AuthState s = *this;
        s.isLoading = newIsLoading;
        return s;
    }
    bool isSignedIn() const { return token.has_value(); }

    bool operator==(const AuthState &o) const = default;
};
