#include "core/security/keychain_secure_store.h"

#include "core/security/keychain_wait.h"
#include "core/security/secret_service_lock.h"
#include "core/shell/app_error.h"

#include <QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {
KeychainJob::Outcome outcomeOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return KeychainJob::Outcome::Done;
    case QKeychain::EntryNotFound:
        return KeychainJob::Outcome::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeychainJob::Outcome::NoKeychain;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return KeychainJob::Outcome::Refused;
    case QKeychain::OtherError:
        break;
    }
    return KeychainJob::Outcome::OtherError;
}

QKeychain::Job* systemJob(KeychainJob::Operation operation, const QString& key, const QString& value) {
    const QString service = QString::fromLatin1(KeychainSecureStore::serviceName);
    QKeychain::Job* job = nullptr;
    switch (operation) {
    case KeychainJob::Operation::Read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case KeychainJob::Operation::Write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setTextData(value);
        job = write;
        break;
    }
    case KeychainJob::Operation::Remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    // Never QtKeychain's own fallback: it writes the secret to a plain settings file.
    job->setInsecureFallback(false);
    job->setKey(key);
    // The job deletes itself once it has finished, even when the store stopped waiting for it.
    job->setAutoDelete(true);
    return job;
}

QString describe(KeychainJob::Operation operation) {
    switch (operation) {
    case KeychainJob::Operation::Read:
        return QStringLiteral("read");
    case KeychainJob::Operation::Write:
        return QStringLiteral("write");
    case KeychainJob::Operation::Remove:
        return QStringLiteral("remove");
    }
    return {};
}

// The lock of the system keychain's collection, where the program can look at it.
std::unique_ptr<KeychainLock> systemKeychainLock() {
#if defined(Q_OS_LINUX)
    return std::make_unique<SecretServiceLock>(KeychainSecureStore::defaultTimeLimit);
#else
    return nullptr;
#endif
}
} // namespace

KeychainSecureStore::KeychainSecureStore()
    : KeychainSecureStore(&KeychainSecureStore::startSystemJob, defaultTimeLimit, systemKeychainLock()) {}

KeychainSecureStore::KeychainSecureStore(JobStarter starter, std::chrono::milliseconds timeLimit,
                                         std::unique_ptr<KeychainLock> lock)
    : _starter(std::move(starter))
    , _timeLimit(timeLimit)
    , _gate(std::move(lock)) {}

KeychainJob* KeychainSecureStore::startSystemJob(KeychainJob::Operation operation, const QString& key,
                                                 const QString& value) {
    auto* job = new KeychainJob;
    QKeychain::Job* work = systemJob(operation, key, value);
    const bool reading = operation == KeychainJob::Operation::Read;
    // The answer is copied while the QtKeychain job still exists; if the store has stopped waiting
    // and deleted its job, the connection is gone with it.
    QObject::connect(work, &QKeychain::Job::finished, job, [job, reading](QKeychain::Job* done) {
        job->outcome = outcomeOf(done->error());
        job->message = done->errorString();
        if (reading && done->error() == QKeychain::NoError) {
            job->text = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
        }
        emit job->finished();
    });
    // Started from the event loop, after the store listens for the end, so that a job that ends at
    // once is not missed.
    QTimer::singleShot(0, work, [work] { work->start(); });
    return job;
}

void KeychainSecureStore::throwIfGone(const std::weak_ptr<const bool>& alive) {
    if (alive.expired()) {
        throw AppError(QStringLiteral("The keychain store was closed before the keychain answered."));
    }
}

void KeychainSecureStore::noteNoKeychain(const QString& reason) {
    if (!_noKeychain) {
        qWarning().noquote() << "No system keychain (" + reason +
                                    "); secrets are kept in memory for this run only.";
    }
    _noKeychain = true;
}

QCoro::Task<KeychainSecureStore::Answer> KeychainSecureStore::runOnce(KeychainJob::Operation operation,
                                                                      QString key, QString value) {
    Answer answer;
    const std::weak_ptr<const bool> alive = _alive;
    // A locked collection refuses the job as the keychain itself would, without a prompt of its own.
    const std::optional<KeychainUnlockGate::Refusal> refusal = co_await _gate.pass();
    throwIfGone(alive);
    if (refusal && refusal->forTheRun) {
        // Set aside for the run (no keyring to keep secrets in, or it did not answer): no keychain
        // for this run, and no job that would ask for a keyring or wait for it again.
        answer.outcome = KeychainJob::Outcome::NoKeychain;
        answer.message = refusal->sentence;
        answer.fromTheGate = true;
        co_return answer;
    }
    if (refusal) {
        _reached = true;
        answer.outcome = KeychainJob::Outcome::Refused;
        answer.message = refusal->sentence;
        answer.fromTheGate = true;
        co_return answer;
    }
    QPointer<KeychainJob> job(_starter(operation, key, value));
    // The job goes once its answer is read, or once the store has gone meanwhile.
    const auto dropJob = qScopeGuard([&job] {
        if (job) {
            job->deleteLater();
        }
    });
    bool answeredInTime = false;
    {
        const KeychainWait::Hold waiting(KeychainWait::Kind::Answer);
        const auto ended = co_await qCoro(job.data(), &KeychainJob::finished, _timeLimit);
        answeredInTime = ended.has_value();
    }
    throwIfGone(alive);
    if (!job) {
        answer.outcome = KeychainJob::Outcome::OtherError;
        answer.message = QStringLiteral("the keychain job ended without an answer");
    } else if (!answeredInTime) {
        answer.outcome = KeychainJob::Outcome::TimedOut;
        answer.message = QStringLiteral("no answer within %1 seconds")
                             .arg(static_cast<double>(_timeLimit.count()) / 1000.0);
    } else {
        answer.outcome = job->outcome;
        answer.text = job->text;
        answer.message = job->message;
    }
    if (answer.outcome == KeychainJob::Outcome::TimedOut) {
        // Nothing waits for it again in this run.
        _gate.noteSilence();
    }
    switch (answer.outcome) {
    case KeychainJob::Outcome::Done:
    case KeychainJob::Outcome::NotFound:
    case KeychainJob::Outcome::Refused:
        _reached = true;
        break;
    case KeychainJob::Outcome::NoKeychain:
    case KeychainJob::Outcome::OtherError:
    case KeychainJob::Outcome::TimedOut:
        break;
    }
    co_return answer;
}

QCoro::Task<KeychainSecureStore::Answer> KeychainSecureStore::ask(KeychainJob::Operation operation,
                                                                  QString key, QString value) {
    Answer answer = co_await runOnce(operation, key, value);
    if (answer.outcome == KeychainJob::Outcome::OtherError) {
        qWarning().noquote() << "Keychain " + describe(operation) + " failed (" + answer.message +
                                    "); trying once more.";
        answer = co_await runOnce(operation, key, value);
    }
    co_return answer;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    if (_memory.contains(key) || _noKeychain) {
        co_return co_await _memory.read(key);
    }
    const Answer answer = co_await ask(KeychainJob::Operation::Read, key, QString());
    switch (answer.outcome) {
    case KeychainJob::Outcome::Done:
        co_return answer.text;
    case KeychainJob::Outcome::NotFound:
        co_return std::nullopt;
    case KeychainJob::Outcome::NoKeychain:
        noteNoKeychain(answer.message);
        co_return std::nullopt;
    case KeychainJob::Outcome::OtherError:
    case KeychainJob::Outcome::Refused:
    case KeychainJob::Outcome::TimedOut:
        break;
    }
    qWarning().noquote() << "Keychain read failed: " + answer.message;
    throw AppError(QStringLiteral("Cannot read the keychain: ") + answer.message);
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    if (!_noKeychain) {
        const Answer answer = co_await ask(KeychainJob::Operation::Write, key, value);
        switch (answer.outcome) {
        case KeychainJob::Outcome::Done:
        case KeychainJob::Outcome::NotFound:
            // The keychain holds it now; an older copy kept in memory must not win over it.
            co_await _memory.remove(key);
            co_return;
        case KeychainJob::Outcome::NoKeychain:
            noteNoKeychain(answer.message);
            break;
        case KeychainJob::Outcome::OtherError:
        case KeychainJob::Outcome::TimedOut:
            qWarning().noquote() << "The keychain did not store a secret (" + answer.message +
                                        "); it is kept in memory for this run only.";
            break;
        case KeychainJob::Outcome::Refused:
            qWarning().noquote() << "Keychain write refused: " + answer.message;
            throw StoreRefused(QStringLiteral("Cannot write the keychain: ") + answer.message);
        }
    }
    co_await _memory.write(key, value);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    co_await _memory.remove(key);
    // Asked even when this run keeps its secrets in memory: an entry written by an earlier run must go.
    // The secret is written over first. A locked keychain whose unlock prompt was turned down refuses
    // that write, while it reports a removal that removed nothing as done and answers a read with "not
    // found"; one that takes it is open, so the read after the removal could have seen the entry.
    const Answer overwritten = co_await ask(KeychainJob::Operation::Write, key, QString());
    if (!answered(overwritten)) {
        failRemoval(overwritten);
    }
    const Answer removed = co_await ask(KeychainJob::Operation::Remove, key, QString());
    if (!answered(removed)) {
        failRemoval(removed);
    }
    co_await confirmRemoved(key);
}

bool KeychainSecureStore::answered(const Answer& answer) {
    return answer.outcome == KeychainJob::Outcome::Done || answer.outcome == KeychainJob::Outcome::NotFound;
}

void KeychainSecureStore::failRemoval(const Answer& answer) const {
    switch (answer.outcome) {
    case KeychainJob::Outcome::NoKeychain:
    case KeychainJob::Outcome::OtherError:
    case KeychainJob::Outcome::TimedOut:
        if (!_reached && unansweredThisRun()) {
            // A keychain is there but did not answer, and is asked nothing more: it may hold what a
            // write it was not waited for put there, or what an earlier run left.
            qInfo().noquote() << "The keychain that did not answer is not asked to remove a secret";
            throw StoreUnanswered(QStringLiteral("No keychain answered: ") + answer.message);
        }
        if (!_reached) {
            // No keychain has answered during this run: nothing of this run went there; what an
            // earlier run left, if anything, stays until one answers.
            qInfo().noquote() << "No keychain to remove a secret from (" + answer.message + ")";
            throw StoreNotReached(QStringLiteral("No keychain answered: ") + answer.message);
        }
        break;
    case KeychainJob::Outcome::Done:
    case KeychainJob::Outcome::NotFound:
    case KeychainJob::Outcome::Refused:
        break;
    }
    qWarning().noquote() << "Keychain remove failed: " + answer.message;
    if (answer.fromTheGate) {
        // A sentence of the program's own, which the window says in its language.
        throw AppError(answer.message);
    }
    throw AppError(QStringLiteral("Cannot update the keychain: ") + answer.message);
}

QCoro::Task<void> KeychainSecureStore::confirmRemoved(QString key) {
    // The keychain took a write under the key just before: only a read that no longer finds the entry
    // confirms the removal.
    const Answer check = co_await ask(KeychainJob::Operation::Read, key, QString());
    if (check.outcome == KeychainJob::Outcome::NotFound) {
        co_return;
    }
    if (check.outcome == KeychainJob::Outcome::Done) {
        qWarning().noquote() << "The keychain reported a removal but still holds the entry";
        throw AppError(QStringLiteral("The keychain reported the removal but still holds the entry."));
    }
    qWarning().noquote() << "Keychain removal not confirmed: " + check.message;
    throw AppError(QStringLiteral("Cannot confirm the removal from the keychain: ") + check.message);
}
