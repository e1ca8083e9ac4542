#include "core/secrets/secret_migration.h"

#include "core/log.h"

namespace SecretMigration {

QCoro::Task<std::optional<QString>> take(SecretStore &store, Preferences &prefs, QString key)
{
    if (const auto legacy = prefs.getString(key)) {
        const QString value = *legacy;
        bool moved = false;
        if (store.persistent()) {
            const bool written = co_await store.write(key, value);
            // The system store may have failed during the write and fallen back to memory.
            moved = written && store.persistent();
        }
        if (moved)
            prefs.remove(key);
        else
            Log::dev(QStringLiteral("[Secrets] No system secret store: \"%1\" stays in the preferences file (readable by this user only).")
                         .arg(key));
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
