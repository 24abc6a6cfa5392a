#pragma once

#include "core/security/keychain_lock.h"
#include "core/security/keychain_unlock_gate.h"
#include "core/security/memory_secure_store.h"
#include "core/security/secure_store.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

// One job handed to the system keychain, as the store sees it: it emits finished once, never before
// the event loop has turned after its start, with what came of it.
class KeychainJob : public QObject {
    Q_OBJECT

public:
    enum class Operation { Read, Write, Remove };
    enum class Outcome {
        Done,       // read, written or removed
        NotFound,   // no entry under the key
        NoKeychain, // this machine has no keychain service at all
        OtherError, // anything else the keychain reports; worth one more try
        Refused,    // access denied, or the entry could not be deleted
        TimedOut,   // no answer within the store's time limit (set by the store, not the job)
    };

    Outcome outcome = Outcome::Done;
    QString text;    // what a read found
    QString message; // why the job failed

signals:
    void finished();
};

// The system keychain. When the machine has none, secrets are kept in memory for this run only
// (never in a plain file), and the user signs in again at the next start. A keychain that fails for
// another reason is asked once more; a secret it still does not take is kept in memory for this run,
// and the log says so. Each job has a time limit. Removing asks the keychain itself (unless it is
// set aside for the run, below), so that a logout never leaves a token there from an earlier run. It
// writes over the secret first and counts only once a read no longer finds the entry: a locked
// keychain refuses the write, whereas it may report the removal done and answer the read with "not
// found" while it still holds the entry. Where no keychain has answered at all during the run,
// nothing of the run went to one: a removal then raises StoreNotReached, which is not told as a
// failure of this run's secrets (only an entry of an earlier run may still be there); where the one
// that did not answer is set aside (below), it raises StoreUnanswered: a write it was not waited for
// may have landed, so the removal stays owed.
//
// A job starts only once the keychain's collection is open (KeychainUnlockGate): a locked one is
// asked to unlock at most once per run while it stays locked, with a prompt the program waits for
// until it is answered; after a refusal, jobs are refused at once, as a locked keychain refuses them.
// A write the keychain refuses raises StoreRefused. A keychain without a default collection (a
// desktop that never made a login keyring) is no keychain for the run: no job is handed to it, since
// any would have it ask for a new keyring's password with a prompt nobody follows. Nor is one that
// did not answer within the time limit, at a job or at the look at its lock: nothing waits for it
// again in the run. Each call that waits for the keychain's answer is said by KeychainWait.
class KeychainSecureStore : public SecureStore {
public:
    // Starts one job on a keychain; the store deletes the job once it is done with it.
    using JobStarter = std::function<KeychainJob*(KeychainJob::Operation operation, const QString& key,
                                                  const QString& value)>;

    static constexpr std::chrono::milliseconds defaultTimeLimit{20000};
    static constexpr const char* serviceName = "vazurir";

    // The system keychain.
    KeychainSecureStore();
    // Another keychain (a test's), with its own time limit per job and, where it has one, the lock
    // of its collection.
    KeychainSecureStore(JobStarter starter, std::chrono::milliseconds timeLimit,
                        std::unique_ptr<KeychainLock> lock = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    // The keychain did not take the last write under the key: it is kept in memory for this run.
    bool keptInMemoryOnly(const QString& key) const override { return _memory.contains(key); }
    bool noKeyringThisRun() const override {
        return _gate.setAside() == KeychainUnlockGate::SetAside::NoKeyring;
    }
    bool unansweredThisRun() const override {
        return _gate.setAside() == KeychainUnlockGate::SetAside::Silent;
    }

    // Starts a job on the system keychain (QtKeychain, without its plain-file fallback).
    static KeychainJob* startSystemJob(KeychainJob::Operation operation, const QString& key,
                                       const QString& value);

private:
    struct Answer {
        KeychainJob::Outcome outcome = KeychainJob::Outcome::Done;
        QString text;
        QString message;
        // Refused before the job started (the collection stays locked, or the keychain is set aside):
        // the message is a sentence of the program's own.
        bool fromTheGate = false;
    };

    // Runs the job, once more after an OtherError.
    QCoro::Task<Answer> ask(KeychainJob::Operation operation, QString key, QString value);
    QCoro::Task<Answer> runOnce(KeychainJob::Operation operation, QString key, QString value);
    // Raises unless the keychain no longer answers the entry.
    QCoro::Task<void> confirmRemoved(QString key);
    // The job was done, or found nothing to act on.
    static bool answered(const Answer& answer);
    // Raises why a removal is not done: while no keychain has answered in this run, StoreUnanswered
    // once one is set aside for not answering, else StoreNotReached.
    [[noreturn]] void failRemoval(const Answer& answer) const;
    void noteNoKeychain(const QString& reason);
    // Raises once the store is gone (replaced while a job of it waited for its answer).
    static void throwIfGone(const std::weak_ptr<const bool>& alive);

    JobStarter _starter;
    std::chrono::milliseconds _timeLimit;
    KeychainUnlockGate _gate;
    // Expires with the store: a job's answer that comes after the store went (a store replaced in
    // its place) touches nothing of it.
    std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
    bool _noKeychain = false;
    // A keychain has answered a job of this run (done, nothing found, or refused).
    bool _reached = false;
    // Secrets the keychain did not take during this run; they win over what the keychain holds.
    MemorySecureStore _memory;
};
