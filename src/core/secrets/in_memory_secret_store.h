#pragma once
// Secrets held for the life of the process only: the tests' store, and the
// fallback when the system has no secret store.
#include "core/secrets/secret_store.h"

#include <QHash>
#include <QMutex>

class InMemorySecretStore : public SecretStore
{
public:
    explicit InMemorySecretStore(bool persistent = true) : m_persistent(persistent) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    bool persistent() const override { return m_persistent; }

    // Synchronous access for tests.
    std::optional<QString> value(const QString &key) const;
    void setValue(const QString &key, const QString &value);

private:
    bool m_persistent;
    mutable QMutex m_mutex;
    QHash<QString, QString> m_values;
};
