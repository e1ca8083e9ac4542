#pragma once
// The signed-in portal user.
#include <QJsonObject>
#include <QString>
#include <optional>

struct UserModel
{
    qint64 id = 0;
    QString username;
    std::optional<QString> email;
    bool isGuest = false;
    QString avatarSeed = QStringLiteral("default");
    bool emailVerified = false;
    QString language = QStringLiteral("es");

    // The seven keys in order.
    QByteArray toJsonText() const;
    // Fails (nullopt, reason in *error) on a value of the wrong JSON type or an unreadable "id".
    static std::optional<UserModel> fromJson(const QJsonValue &json, QString *error = nullptr);

    bool operator==(const UserModel &o) const = default;
};
