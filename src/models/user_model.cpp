/*
 * Converts the portal user to JSON text and back. Reading starts from a default UserModel and
 * overwrites just the fields the JSON supplies, so a missing optional key keeps its default. Only
 * "id" is required; the first unacceptable value ends the read through the fail helper, and no
 * partly filled user reaches the caller.
 */
#include "models/user_model.h"

#include "core/json/ordered_json_writer.h"
#include "core/outside_text_bounds.h"

#include <QJsonValue>
#include <cmath>

QByteArray UserModel::toJsonText() const
{
    OrderedJsonWriter w;
    w.beginObject();
    w.key(QStringLiteral("id")).value(id);
    w.key(QStringLiteral("username")).value(username);
    // The key is written even without an address. The null reads back as an unset email, which
    // keeps "no email" distinct from an empty one.
    w.key(QStringLiteral("email"));
    if (email)
        w.value(*email);
    else
        w.null();
    w.key(QStringLiteral("isGuest")).value(isGuest);
    w.key(QStringLiteral("avatarSeed")).value(avatarSeed);
    w.key(QStringLiteral("emailVerified")).value(emailVerified);
    w.key(QStringLiteral("language")).value(language);
    w.endObject();
    return w.toJson();
}

std::optional<UserModel> UserModel::fromJson(const QJsonValue &value, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<UserModel> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("user is not a JSON object"));
    const QJsonObject json = value.toObject();
    UserModel u;

    const QJsonValue id = json.value(QStringLiteral("id"));
    // The id may come as a number or as a text; null, a boolean or a missing key ends in the last
    // branch.
    if (id.isDouble()) {
        const double d = id.toDouble();
        // 7.0 passes as 7, while 7.5 differs from its floor and fails.
        if (!std::isfinite(d) || d != std::floor(d))
            return fail(QStringLiteral("\"id\" is not an integer"));
        // Taken from the JSON value, not from d: a double holds every integer exactly only up to
        // 2^53, so a larger id could change its last digits.
        u.id = id.toInteger();
    } else if (id.isString()) {
        bool ok = false;
        // " 42 " gives 42; an empty text, "4x" or a number beyond 64 bits leaves ok false.
        u.id = id.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("\"id\" is not an integer text"));
    } else {
        return fail(QStringLiteral("\"id\" is missing"));
    }

    // Optional texts: absent or null take the default, another type fails.
    auto text = [&](const char *key, QString *out, bool *present = nullptr) -> bool {
        const QJsonValue v = json.value(QLatin1String(key));
        // Returns without touching *out, so avatarSeed stays "default" and language stays "es".
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString())
            return false;
        *out = OutsideText::line(v.toString());
        if (present)
            *present = true;
        return true;
    };
    if (!text("username", &u.username))
        return fail(QStringLiteral("\"username\" is not a text"));
    // The helper writes to a plain QString, so the address passes through a local, and hasEmail
    // decides whether the optional is set at all.
    QString email;
    bool hasEmail = false;
    if (!text("email", &email, &hasEmail))
        return fail(QStringLiteral("\"email\" is not a text"));
    if (hasEmail)
        u.email = email;
    const QJsonValue guest = json.value(QStringLiteral("isGuest"));
    if (guest.isBool())
        u.isGuest = guest.toBool();
    else if (!guest.isUndefined() && !guest.isNull())
        return fail(QStringLiteral("\"isGuest\" is not a boolean"));
    if (!text("avatarSeed", &u.avatarSeed))
        return fail(QStringLiteral("\"avatarSeed\" is not a text"));
    const QJsonValue verified = json.value(QStringLiteral("emailVerified"));
    // This field never fails the read: true and the exact text "true" count as verified, and
    // anything else, such as 1, "True" or null, gives false.
    u.emailVerified = verified.isBool() ? verified.toBool()
                                        : (verified.isString() && verified.toString() == QLatin1String("true"));
    if (!text("language", &u.language))
        return fail(QStringLiteral("\"language\" is not a text"));
    return u;
}
