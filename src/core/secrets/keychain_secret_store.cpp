/*
 * Runs each read, write and removal as one keychain job through runJob, and turns to an in-memory
 * store when the keychain fails. An error other than a missing entry, a time-out included, sets
 * m_unavailable through markUnavailable. Nothing here resets that flag, so later calls skip the
 * keychain.
 */
#include "core/secrets/keychain_secret_store.h"

#include "core/log.h"
#include "core/utils/signal_wake.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <qt6keychain/keychain.h>

namespace {
// Runs one job to its end or until the time-out. Answers the job's error (OtherError on time-out)
// and its text; the job is deleted once it has finished.
template<typename JobT>
QCoro::Task<std::pair<QKeychain::Error, QString>> runJob(JobT *job, int timeoutMs, QString *text = nullptr)
{
    // With auto-delete on, the job could be gone before its error and text are read below.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a plain-text file
    // Turns null if the job is destroyed during the wait, which is then answered like a time-out.
    QPointer<JobT> guard(job);
    // Made before start() so that a quick finish is not missed.
    SignalWake jobFinished(job, &QKeychain::Job::finished);
    job->start();
    const bool finished = co_await jobFinished.next(std::chrono::milliseconds(timeoutMs));
    if (!finished || !guard) {
        if (guard) // let it end on its own, then go
            QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        co_return std::make_pair(QKeychain::OtherError, QStringLiteral("no answer from the secret store"));
    }
    const auto error = job->error();
    const QString errorText = job->errorString();
    if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>) {
        if (text && error == QKeychain::NoError)
            *text = job->textData();
    }
    job->deleteLater();
    co_return std::make_pair(error, errorText);
}
} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int jobTimeoutMs)
    : m_service(std::move(service)), m_jobTimeoutMs(jobTimeoutMs)
{
}

void KeychainSecretStore::markUnavailable(const QString &reason)
{
    // exchange returns the old value, so when several calls fail together only the first one logs.
    if (!m_unavailable.exchange(true))
        Log::dev(QStringLiteral("[Secrets] No system secret store (%1): secrets are kept in memory for this session only.").arg(reason));
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    if (!m_unavailable) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        QString text;
        // text lives in this coroutine's frame, so the pointer stays valid while runJob is
        // suspended.
        const auto [error, errorText] = co_await runJob(job, m_jobTimeoutMs, &text);
        if (error == QKeychain::NoError)
            co_return text;
        // A missing entry is a proper answer: the keychain stays in use and memory is not asked.
        if (error == QKeychain::EntryNotFound)
            co_return std::nullopt;
        markUnavailable(errorText);
    }
    co_return co_await m_memory.read(key);
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    if (!m_unavailable) {
        auto *job = new QKeychain::WritePasswordJob(m_service);
        job->setKey(key);
        job->setTextData(value);
        const auto [error, errorText] = co_await runJob(job, m_jobTimeoutMs);
        if (error == QKeychain::NoError)
            co_return true;
        markUnavailable(errorText);
    }
    // A value the keychain did not take goes to memory in the same call, where later reads look
    // for it.
    co_return co_await m_memory.write(key, value);
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    // Done in every case, since a secret written after a failure lives only in memory.
    co_await m_memory.remove(key);
    if (m_unavailable)
        co_return true;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const auto [error, errorText] = co_await runJob(job, m_jobTimeoutMs);
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        co_return true;
    markUnavailable(errorText);
    co_return true;
}
