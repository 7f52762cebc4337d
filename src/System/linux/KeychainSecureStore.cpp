#include "System/linux/KeychainSecureStore.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
// QtKeychain queues its jobs and runs them one after the other, so completion order is start
// order. The job is started before the first suspension, which keeps that order for callers
// that do not await.
template <typename JobType>
QCoro::Task<> runJob(JobType* job) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}
} // namespace

KeychainSecureStore::KeychainSecureStore(QString service) : m_service(std::move(service)) {}

QCoro::Task<SecureStore::ReadResult> KeychainSecureStore::read(QString key) {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    co_await runJob(job.get());
    ReadResult result;
    if (job->error() == QKeychain::NoError) {
        result.status = ReadResult::Status::found;
        result.data = job->textData().toUtf8();
    } else if (job->error() == QKeychain::EntryNotFound) {
        result.status = ReadResult::Status::notFound;
    } else {
        result.status = ReadResult::Status::failed;
        result.error = job->errorString();
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::write(QString key, QByteArray data) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    // Stored as text so the record reads back as the JSON it is.
    job->setTextData(QString::fromUtf8(data));
    co_await runJob(job.get());
    if (job->error() == QKeychain::NoError) co_return std::nullopt;
    const QString text = job->errorString();
    co_return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

QCoro::Task<> KeychainSecureStore::remove(QString key) {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    co_await runJob(job.get());
}
