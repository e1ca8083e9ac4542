#pragma once
// The system's secret store through qtkeychain. When the system has none (no
// Secret Service on the session bus, access refused, no answer in time), the
// values live in memory for this process only and persistent() turns false.
#include "core/secrets/in_memory_secret_store.h"
#include "core/secrets/secret_store.h"

#include <atomic>

class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("IPTV Viremo"), int jobTimeoutMs = 5000);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    bool persistent() const override { return !m_unavailable.load(); }

private:
    void markUnavailable(const QString &reason);

    QString m_service;
    int m_jobTimeoutMs;
    std::atomic<bool> m_unavailable{false};
    InMemorySecretStore m_memory{false};
};
