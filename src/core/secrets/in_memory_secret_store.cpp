/*
 * Keeps secrets in a hash guarded by a mutex. The coroutines read and write leave the locking to
 * value and setValue; taking the lock in them as well would deadlock, since QMutex is not
 * recursive.
 */
#include "core/secrets/in_memory_secret_store.h"

QCoro::Task<std::optional<QString>> InMemorySecretStore::read(QString key)
{
    co_return value(key);
}

QCoro::Task<bool> InMemorySecretStore::write(QString key, QString value)
{
    setValue(key, value);
    co_return true;
}

QCoro::Task<bool> InMemorySecretStore::remove(QString key)
{
    QMutexLocker lock(&m_mutex);
    m_values.remove(key);
    co_return true;
}

std::optional<QString> InMemorySecretStore::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void InMemorySecretStore::setValue(const QString &key, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    m_values.insert(key, value);
}
