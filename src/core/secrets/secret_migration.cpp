#include "core/secrets/secret_migration.h"

namespace SecretMigration {

QCoro::Task<std::optional<QString>> take(SecretStore &store, Preferences &prefs, QString key)
{
    if (const auto legacy = prefs.getString(key)) {
        const QString value = *legacy;
        co_await store.write(key, value);
        prefs.remove(key);
        co_return value;
    }
    co_return co_await store.read(key);
}

QCoro::Task<void> erase(SecretStore &store, Preferences &prefs, QString key)
{
    co_await store.remove(key);
    if (prefs.contains(key))
        prefs.remove(key);
}

} // namespace SecretMigration
