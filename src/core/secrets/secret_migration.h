#pragma once
// Older versions kept credentials in the preferences file. Reading a secret
// moves such a value into the secret store once and removes it from the file.
#include "core/preferences.h"
#include "core/secrets/secret_store.h"

namespace SecretMigration {

QCoro::Task<std::optional<QString>> take(SecretStore &store, Preferences &prefs, QString key);
// Removes the secret from the store and any copy left in the preferences.
QCoro::Task<void> erase(SecretStore &store, Preferences &prefs, QString key);

} // namespace SecretMigration
