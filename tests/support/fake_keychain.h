#pragma once

#include "core/security/keychain_lock.h"
#include "core/security/keychain_secure_store.h"
#include "core/security/token_store.h"
#include "core/shell/preferences.h"
#include "support/row_tasks.h"

#include <QCoroSignal>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace test_support {

// A look at a keychain's lock held until the test answers it.
class HeldLook : public QObject {
    Q_OBJECT
signals:
    void answered(KeychainLock::State state);
};

// The lock of a keychain's collection, held in memory: what it is and what came of it. The test
// sets whether it is locked and how a person answers its unlock prompt, and reads what was asked.
struct KeychainLockRecord {
    enum class Answer {
        Unlocks,      // the password is typed: the collection opens
        TurnsDown,    // the prompt is cancelled
        Later,        // nobody is there yet: the prompt stays up until answerOpenPrompt
    };

    bool locked = true;
    bool noService = false; // no Secret Service here: its state is Unknown
    // The service keeps no default collection: a job would have it ask for a new keyring's password.
    bool noDefaultKeyring = false;
    bool failing = false; // the service answers with an error instead of saying how its collection is
    // The service gives no answer in time: a look says Silent, as its time limit passed.
    bool silent = false;
    // The service gives no answer in time to the ask for an unlock.
    bool unlockUnanswered = false;
    // Each look waits until the test answers it (answerHeldLooks), as a service that takes its time.
    bool holdsLooks = false;
    Answer answer = Answer::TurnsDown;
    std::chrono::milliseconds answerAfter{0};
    bool unlocksWithoutPrompt = false;

    int looks = 0; // how often the state was read
    int unlocksAsked = 0;
    int promptsShown = 0;
    int promptsOnScreen = 0;

    // Somebody comes to the prompt left up (Answer::Later) and answers it so.
    void answerOpenPrompt(Answer given) {
        if (waitingPrompt) {
            std::exchange(waitingPrompt, {})(given);
        }
    }
    // Set by the prompt that waits for somebody (Answer::Later).
    std::function<void(Answer)> waitingPrompt;

    // The looks held (holdsLooks) and not answered yet.
    int looksWaiting() const {
        return static_cast<int>(std::count_if(heldLooks.begin(), heldLooks.end(),
                                              [](const QPointer<HeldLook>& look) { return !look.isNull(); }));
    }
    // The looks held end with this answer (Silent: their time limit passed).
    void answerHeldLooks(KeychainLock::State state) {
        const QList<QPointer<HeldLook>> waiting = std::exchange(heldLooks, {});
        for (const QPointer<HeldLook>& look : waiting) {
            if (look) {
                emit look->answered(state);
            }
        }
    }
    // Whatever waits on this lock ends, and no look is held any more: a prompt left up is turned
    // down, a held look runs out of time.
    void releaseAll() {
        holdsLooks = false;
        answerOpenPrompt(Answer::TurnsDown);
        answerHeldLooks(KeychainLock::State::Silent);
    }
    QList<QPointer<HeldLook>> heldLooks;
};

} // namespace test_support

Q_DECLARE_METATYPE(test_support::KeychainLockRecord::Answer)

namespace test_support {

// An unlock prompt that a person answers as the record says.
class FakeKeychainPrompt : public KeychainPrompt {
    Q_OBJECT
public:
    explicit FakeKeychainPrompt(std::shared_ptr<KeychainLockRecord> record)
        : _record(std::move(record)) {}

    void show() override {
        ++_record->promptsShown;
        ++_record->promptsOnScreen;
        if (_record->answer == KeychainLockRecord::Answer::Later) {
            _record->waitingPrompt = [prompt = QPointer<FakeKeychainPrompt>(this)](KeychainLockRecord::Answer given) {
                if (prompt) {
                    prompt->answer(given);
                }
            };
            return;
        }
        QTimer::singleShot(_record->answerAfter, this, [this] { answer(_record->answer); });
    }

private:
    bool _onScreen() const { return !_ended; }

    void answer(KeychainLockRecord::Answer given) {
        if (!_onScreen()) {
            return;
        }
        --_record->promptsOnScreen;
        _ended = true;
        const bool unlocks = given == KeychainLockRecord::Answer::Unlocks;
        if (unlocks) {
            _record->locked = false;
        }
        emit completed(!unlocks);
    }

    std::shared_ptr<KeychainLockRecord> _record;
    bool _ended = false;
};

class FakeKeychainLock : public KeychainLock {
public:
    explicit FakeKeychainLock(std::shared_ptr<KeychainLockRecord> record)
        : _record(std::move(record)) {}

    QCoro::Task<State> state() override {
        ++_record->looks;
        if (_record->holdsLooks) {
            // Gone with deleteLater: it may be what resumes this look.
            const std::unique_ptr<HeldLook, void (*)(HeldLook*)> look(
                new HeldLook, [](HeldLook* held) { held->deleteLater(); });
            _record->heldLooks.append(QPointer<HeldLook>(look.get()));
            auto answered = qCoro(look.get(), &HeldLook::answered);
            const State state = co_await std::move(answered);
            co_return state;
        }
        if (_record->noService) {
            co_return State::Unknown;
        }
        if (_record->noDefaultKeyring) {
            co_return State::NoDefaultCollection;
        }
        if (_record->silent) {
            co_return State::Silent;
        }
        if (_record->failing) {
            co_return State::Failed;
        }
        co_return _record->locked ? State::Locked : State::Open;
    }

    QCoro::Task<UnlockRequest> requestUnlock() override {
        ++_record->unlocksAsked;
        UnlockRequest request;
        if (_record->unlockUnanswered) {
            request.failure = QStringLiteral("no answer");
            request.silent = true;
        } else if (_record->unlocksWithoutPrompt) {
            _record->locked = false;
            request.unlocked = true;
        } else {
            request.prompt.reset(new FakeKeychainPrompt(_record));
        }
        co_return request;
    }

private:
    std::shared_ptr<KeychainLockRecord> _record;
};

// A keychain that answers from a script: each job takes the next scripted outcome (Done once the
// script is used up, or the outcome of every job when one is set), and a job that is done acts on
// the entries as a real keychain would, unless it keeps what it was asked to remove (as a keychain
// may, while it reports the removal). A scripted TimedOut is a job that never answers.
//
// A locked keychain whose unlock prompt is turned down answers as the system's does: it refuses a
// write ("Cannot create an item in a locked collection"), reports a removal done and removes
// nothing, and answers a read with "not found" while it holds the entry. Locked is its own flag, or
// the lock record's when it has one; a job started while that record says locked is one the
// keychain would have prompted for by itself.
struct ScriptedKeychain {
    using Operation = KeychainJob::Operation;
    using Outcome = KeychainJob::Outcome;

    QHash<QString, QString> entries;
    QList<Outcome> script;
    std::optional<Outcome> always;
    bool keepsRemoved = false;
    bool locked = false;
    std::shared_ptr<KeychainLockRecord> lock;
    QList<Operation> asked;
    int startedWhileLocked = 0;
    // Jobs started while the lock record says the keychain has no default collection: each would
    // have raised the keychain's own prompt for a new keyring's password.
    int startedWithoutKeyring = 0;

    // A keychain whose collection is there and open, until the test changes its lock record.
    static ScriptedKeychain overOpenCollection() {
        ScriptedKeychain keychain;
        keychain.lock = std::make_shared<KeychainLockRecord>();
        keychain.lock->locked = false;
        return keychain;
    }

    KeychainJob* start(Operation operation, const QString& key, const QString& value) {
        asked.append(operation);
        if (lock && lock->locked) {
            ++startedWhileLocked;
        }
        if (lock && lock->noDefaultKeyring) {
            ++startedWithoutKeyring;
        }
        auto* job = new KeychainJob;
        startedJobs.append(QPointer<KeychainJob>(job));
        if (holdsJobs) {
            heldJobs.append(HeldJob{job, operation, key, value});
            return job;
        }
        answer(job, operation, key, value,
               always.value_or(script.isEmpty() ? Outcome::Done : script.takeFirst()));
        if (job->outcome != Outcome::TimedOut) {
            QTimer::singleShot(0, job, [job] { emit job->finished(); });
        }
        return job;
    }

    // Jobs started while the keychain holds them (holdsJobs) wait until the test answers them.
    bool holdsJobs = false;
    int jobsWaiting() const {
        return static_cast<int>(std::count_if(heldJobs.begin(), heldJobs.end(),
                                              [](const HeldJob& held) { return !held.job.isNull(); }));
    }
    // The jobs held end with this outcome (TimedOut: as if the store's time limit passed).
    void answerHeldJobs(Outcome outcome) {
        const QList<HeldJob> waiting = std::exchange(heldJobs, {});
        for (const HeldJob& held : waiting) {
            if (held.job) {
                answer(held.job, held.operation, held.key, held.value, outcome);
                emit held.job->finished();
            }
        }
    }
    // Whatever waits on this keychain ends, and nothing is held any more: its lock's waits, and the
    // jobs held, out of time.
    void releaseAll() {
        if (lock) {
            lock->releaseAll();
        }
        holdsJobs = false;
        answerHeldJobs(Outcome::TimedOut);
    }
    // The jobs and looks held, waiting for the test to answer them.
    int heldCalls() const { return jobsWaiting() + (lock ? lock->looksWaiting() : 0); }
    // Whatever of this keychain a caller still has: the jobs started and not yet done with (the store
    // deletes each once it has read its answer), the looks held and the prompt on screen.
    int callsUnfinished() const {
        const auto jobs = std::count_if(startedJobs.begin(), startedJobs.end(),
                                        [](const QPointer<KeychainJob>& job) { return !job.isNull(); });
        return static_cast<int>(jobs) + (lock ? lock->looksWaiting() + lock->promptsOnScreen : 0);
    }

    // A secure store over this keychain, and over its lock when it has one, put in place of the
    // program's; the store asks this keychain for as long as the test keeps it.
    KeychainSecureStore* install(std::chrono::milliseconds timeLimit) {
        std::unique_ptr<KeychainLock> gate;
        if (lock) {
            gate = std::make_unique<FakeKeychainLock>(lock);
        }
        auto store = std::make_unique<KeychainSecureStore>(
            [this](Operation operation, const QString& key, const QString& value) {
                return start(operation, key, value);
            },
            timeLimit, std::move(gate));
        KeychainSecureStore* raw = store.get();
        SecureStore::setInstance(std::move(store));
        return raw;
    }

private:
    struct HeldJob {
        QPointer<KeychainJob> job;
        Operation operation;
        QString key;
        QString value;
    };

    // The job ends so, acting on the entries as the keychain would.
    void answer(KeychainJob* job, Operation operation, const QString& key, const QString& value,
                Outcome outcome) {
        const bool lockedNow = locked || (lock && lock->locked);
        job->outcome = outcome;
        job->message = QStringLiteral("scripted answer");
        if (job->outcome == Outcome::Done && lockedNow) {
            if (operation == Operation::Write) {
                job->outcome = Outcome::Refused;
                job->message = QStringLiteral("Cannot create an item in a locked collection");
            } else if (operation == Operation::Read) {
                job->outcome = Outcome::NotFound;
            }
        } else if (job->outcome == Outcome::Done) {
            if (operation == Operation::Write) {
                entries.insert(key, value);
            } else if (!entries.contains(key)) {
                job->outcome = Outcome::NotFound;
            } else if (operation == Operation::Read) {
                job->text = entries.value(key);
            } else if (!keepsRemoved) {
                entries.remove(key);
            }
        }
    }

    QList<HeldJob> heldJobs;
    QList<QPointer<KeychainJob>> startedJobs;
};

// The column "answer", with a row for an unlock prompt turned down at once and one nobody comes to
// for a long while (awaitTheStep then holds the step until it is turned down).
inline void addUnansweredPromptRows() {
    QTest::addColumn<KeychainLockRecord::Answer>("answer");
    QTest::newRow("its prompt turned down") << KeychainLockRecord::Answer::TurnsDown;
    QTest::newRow("its prompt answered only much later") << KeychainLockRecord::Answer::Later;
}

// Runs a step that may raise an unlock prompt, as one of the row's tasks. A prompt nobody comes to
// (Answer::Later) holds the step for as long as it is up: the program never takes it down. The step
// is seen waiting, its prompt on screen, well past the keychain's time limit; then somebody turns
// the prompt down and the step ends. Answers whether the step ended without raising (and, when it
// raised a prompt nobody came to, whether it waited for it). A step that does not end stays the
// row's, for its cleanup to end.
inline bool awaitTheStep(RowTasks& tasks, QCoro::Task<void> step, KeychainLockRecord& record,
                         std::chrono::milliseconds timeLimit) {
    const std::shared_ptr<const TaskOutcome<void>> end = tasks.start(std::move(step));
    const auto endedWell = [&end] {
        return QTest::qWaitFor([&end] { return end->done; }, 10000) && !end->error;
    };
    if (record.answer != KeychainLockRecord::Answer::Later) {
        return endedWell();
    }
    // Once the step raised its prompt (or ended without one), however slow the machine, it is seen
    // still waiting past the time limit.
    (void)QTest::qWaitFor([&end, &record] { return end->done || record.promptsOnScreen > 0; }, 10000);
    if (!end->done) {
        QTest::qWait(static_cast<int>(timeLimit.count()) * 2);
    }
    if (end->done) {
        // The step asked for no unlock (the keyring open, or its unlock refused before).
        return record.promptsOnScreen == 0 && !end->error;
    }
    const bool waited = record.promptsOnScreen == 1;
    record.answerOpenPrompt(KeychainLockRecord::Answer::TurnsDown);
    return endedWell() && waited;
}

// Whether a signed-out token's removal is owed, as the preferences keep it across restarts.
inline bool tokenRemovalOwed() {
    return Preferences::instance().value(QString::fromLatin1(TokenStore::removalOwedKey), false).toBool();
}

} // namespace test_support

using test_support::addUnansweredPromptRows;
using test_support::awaitTheStep;
using test_support::FakeKeychainLock;
using test_support::KeychainLockRecord;
using test_support::ScriptedKeychain;
using test_support::tokenRemovalOwed;
