#pragma once
// Another stored portal account: its bearer token and its user.
#include "models/user_model.h"

#include <QList>

struct SavedAccount
{
    QString token;
    UserModel user;

    QByteArray toJsonText() const;
    static std::optional<SavedAccount> fromJson(const QJsonValue &json, QString *error = nullptr);
    // A JSON array of saved accounts; fails as a whole on any malformed element.
    static std::optional<QList<SavedAccount>> listFromJsonText(const QString &text, QString *error = nullptr);

    bool operator==(const SavedAccount &o) const = default;
};
