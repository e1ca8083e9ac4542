#include "core/secrets/secret_store.h"

#include "core/secrets/in_memory_secret_store.h"
#include "core/secrets/keychain_secret_store.h"

namespace {
std::shared_ptr<SecretStore> &sharedSlot()
{
    static std::shared_ptr<SecretStore> store;
    return store;
}
} // namespace

std::shared_ptr<SecretStore> SecretStore::shared()
{
    auto &slot = sharedSlot();
    if (!slot) {
        if (qgetenv("VIREMO_SECRET_STORE") == "memory")
            slot = std::make_shared<InMemorySecretStore>(false);
        else
            slot = std::make_shared<KeychainSecretStore>();
    }
    return slot;
}

void SecretStore::setShared(std::shared_ptr<SecretStore> store)
{
    sharedSlot() = std::move(store);
}
