/*
 * Turns stored accounts into JSON text and back. Writing nests the user's own JSON beside the
 * token, and reading hands that part to UserModel::fromJson, so the user's rules stay in one
 * place. The list reader parses the text once and passes its elements to the single-account
 * reader; the first bad one ends the call, with that reader's reason left in *error.
 */
#include "models/saved_account.h"

#include "core/json/ordered_json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

QByteArray SavedAccount::toJsonText() const
{
    OrderedJsonWriter w;
    w.beginObject();
    w.key(QStringLiteral("token")).value(token);
    // Already a complete JSON object, so it goes in raw; as a quoted text it would fail the object
    // check in UserModel::fromJson.
    w.key(QStringLiteral("user")).raw(user.toJsonText());
    w.endObject();
    return w.toJson();
}

std::optional<SavedAccount> SavedAccount::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("saved account is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject json = value.toObject();
    const QJsonValue token = json.value(QStringLiteral("token"));
    // A missing key reads as undefined and fails here too, while an empty text passes.
    if (!token.isString()) {
        if (error)
            *error = QStringLiteral("\"token\" is not a text");
        return std::nullopt;
    }
    auto user = UserModel::fromJson(json.value(QStringLiteral("user")), error);
    if (!user)
        return std::nullopt;
    return SavedAccount{token.toString(), *user};
}

std::optional<QList<SavedAccount>> SavedAccount::listFromJsonText(const QString &text, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // Valid JSON such as {} parses without an error, hence the second test. The text [] passes
    // both and gives an empty list, not nullopt.
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON array");
        return std::nullopt;
    }
    QList<SavedAccount> accounts;
    for (const QJsonValue &v : doc.array()) {
        auto account = fromJson(v, error);
        if (!account)
            return std::nullopt;
        accounts.append(*account);
    }
    return accounts;
}
