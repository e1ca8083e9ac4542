#pragma once
// Where credentials live: bearer tokens and the device key never go into the
// preferences file. The app uses the system's secret store (Secret Service on
// Linux, Keychain on macOS); tests inject an in-memory store.
#include <QString>
#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // Nothing when no secret is stored under the key.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
    // False once the store holds values for this process only (no system store).
    virtual bool persistent() const = 0;

    // The process-wide store: the system's secret store unless a test set another, or the
    // environment has VIREMO_SECRET_STORE=memory (UI tests that must not reach a real keyring).
    static std::shared_ptr<SecretStore> shared();
    static void setShared(std::shared_ptr<SecretStore> store);
};
