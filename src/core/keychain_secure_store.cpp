/*
 * Keeps secrets in the system keychain and moves to a store in memory once the keychain proves
 * unusable. While _noKeychain is not set, an operation runs one QtKeychain job and sorts the
 * result into success, no usable keychain, or a failure raised as AppError. The move goes one way:
 * useMemoryFromNowOn sets the flag and nothing here clears it. The jobs need a running event loop,
 * because a timer starts them.
 */
#include "core/keychain_secure_store.h"

#include "core/app_error.h"

#include <QCoroSignal>
#include <QDebug>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
// These errors lead to the store in memory; others, such as a denied access, reach the caller as
// AppError.
bool isMissingKeychain(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

// Starts the job from the event loop, after the coroutine listens for its end, so that a job that
// ends at once is not missed.
auto finishedRun(QKeychain::Job& job) {
    QTimer::singleShot(0, &job, [&job] { job.start(); });
    return qCoro(&job, &QKeychain::Job::finished);
}

template <typename Job> void prepare(Job& job, const QString& key) {
    // The job is a local of the coroutine, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    // Without this setting's refusal, QtKeychain could store the secret unencrypted when it finds
    // no keychain.
    job.setInsecureFallback(false);
    job.setKey(key);
}
} // namespace

void KeychainSecureStore::useMemoryFromNowOn(const QString& reason) {
    // Warns only at the first switch, so operations that were already waiting do not repeat the
    // message.
    if (!_noKeychain) {
        qWarning().noquote() << "⚠️ No system keychain (" + reason +
                                    "); secrets are kept in memory for this run only.";
    }
    _noKeychain = true;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    if (_noKeychain) {
        co_return co_await _memory.read(key);
    }
    QKeychain::ReadPasswordJob job(QString::fromLatin1(serviceName));
    prepare(job, key);
    co_await finishedRun(job);
    if (job.error() == QKeychain::NoError) {
        co_return job.textData();
    }
    // A key that was never stored is an ordinary answer, not a failure.
    if (job.error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (isMissingKeychain(job.error())) {
        useMemoryFromNowOn(job.errorString());
        co_return co_await _memory.read(key);
    }
    throw AppError(QStringLiteral("Cannot read the keychain: ") + job.errorString());
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    if (_noKeychain) {
        co_await _memory.write(key, value);
        co_return;
    }
    QKeychain::WritePasswordJob job(QString::fromLatin1(serviceName));
    prepare(job, key);
    job.setTextData(value);
    co_await finishedRun(job);
    if (job.error() == QKeychain::NoError) {
        co_return;
    }
    if (isMissingKeychain(job.error())) {
        useMemoryFromNowOn(job.errorString());
        // The value that the keychain did not take is kept in memory, so a later read in this run
        // finds it.
        co_await _memory.write(key, value);
        co_return;
    }
    throw AppError(QStringLiteral("Cannot write the keychain: ") + job.errorString());
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    // Runs in both modes, so that no copy in memory outlives the removal; the switch to memory
    // further down then has nothing left to remove.
    co_await _memory.remove(key);
    if (_noKeychain) {
        co_return;
    }
    QKeychain::DeletePasswordJob job(QString::fromLatin1(serviceName));
    prepare(job, key);
    co_await finishedRun(job);
    // An entry that is already gone counts as removed, so the call can be repeated.
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) {
        co_return;
    }
    if (isMissingKeychain(job.error())) {
        useMemoryFromNowOn(job.errorString());
        co_return;
    }
    throw AppError(QStringLiteral("Cannot update the keychain: ") + job.errorString());
}
