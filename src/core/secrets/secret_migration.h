#pragma once
// Older versions kept credentials in the preferences file. Reading a secret
// moves such a value into the secret store and removes it from the file, but
// only once a store that keeps values across runs has confirmed the write:
// without one the value stays in the file (readable by its owner only), so a
// sign-in and the device key survive a desktop without a secret service.
#include "core/preferences.h"
#include "core/secrets/secret_store.h"

namespace SecretMigration {

QCoro::Task<std::optional<QString>> take(SecretStore &store, Preferences &prefs, QString key);
// Removes the secret from the store and any copy left in the preferences.
QCoro::Task<void> erase(SecretStore &store, Preferences &prefs, QString key);

} // namespace SecretMigration
