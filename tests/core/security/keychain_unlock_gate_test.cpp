#include "core/security/keychain_lock.h"
#include "core/security/keychain_unlock_gate.h"
#include "core/security/keychain_wait.h"
#include "support/fake_keychain.h"
#include "support/row_tasks.h"

#include <QList>
#include <QSignalSpy>
#include <QVariant>
#include <QtTest>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Answer = KeychainLockRecord::Answer;
using Refusal = KeychainUnlockGate::Refusal;
using SetAside = KeychainUnlockGate::SetAside;
using State = KeychainLock::State;
using Kind = KeychainWait::Kind;

bool waitingFor(Kind kind) {
    return KeychainWait::instance().waiting(kind);
}

// How often a wait of the kind began or ended, of those the spy on KeychainWait saw.
int waitsIn(const QSignalSpy& changes, Kind kind) {
    return static_cast<int>(
        std::count_if(changes.begin(), changes.end(), [kind](const QList<QVariant>& change) {
            return change.constFirst().value<Kind>() == kind;
        }));
}

int promptWaitsIn(const QSignalSpy& changes) {
    return waitsIn(changes, Kind::Prompt);
}

// The sentence a job was refused with, or nothing when it may start.
std::optional<QString> sentenceOf(const std::optional<Refusal>& refusal) {
    return refusal ? std::optional<QString>(refusal->sentence) : std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(KeychainUnlockGate::SetAside)
Q_DECLARE_METATYPE(KeychainLock::State)

// The gate before every keychain job: a locked collection is asked to unlock once per run while it
// stays locked, and its prompt is waited for until it is answered; a keychain that would prompt
// by itself, with no prompt of the program's to follow, gets no job.
class KeychainUnlockGateTest : public QObject {
    Q_OBJECT

    std::shared_ptr<KeychainLockRecord> record;
    std::unique_ptr<KeychainUnlockGate> gate;
    RowTasks tasks;

    std::optional<QString> pass() { return sentenceOf(tasks.run(gate->pass())); }

    // Starts that many jobs at once, each waiting at the gate.
    std::vector<std::shared_ptr<const TaskOutcome<std::optional<Refusal>>>> startJobs(int jobs) {
        std::vector<std::shared_ptr<const TaskOutcome<std::optional<Refusal>>>> started;
        for (int job = 0; job < jobs; ++job) {
            started.push_back(tasks.start(gate->pass()));
        }
        return started;
    }

    static bool allEnded(const std::vector<std::shared_ptr<const TaskOutcome<std::optional<Refusal>>>>& jobs) {
        return std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->done; });
    }

private slots:
    void init() {
        record = std::make_shared<KeychainLockRecord>();
        gate = std::make_unique<KeychainUnlockGate>(std::make_unique<FakeKeychainLock>(record));
    }

    // A row that failed while its jobs waited at a prompt: the prompt is turned down and the jobs end
    // before the next row puts its own gate in place.
    void cleanup() {
        QVERIFY(tasks.endAll([this] { record->releaseAll(); }));
        QVERIFY(!waitingFor(Kind::Prompt));
        QVERIFY(!waitingFor(Kind::Answer));
    }

    // However many jobs come after it, one prompt: the answer to it holds for the rest of the run.
    void oneUnlockPromptWhateverTheJobsAfterIt_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("refusal"); // empty: the jobs start
        QTest::newRow("unlocked") << Answer::Unlocks << QString();
        QTest::newRow("turned down") << Answer::TurnsDown
                                     << QStringLiteral("The keychain is locked: its unlock was turned down.");
    }

    void oneUnlockPromptWhateverTheJobsAfterIt() {
        QFETCH(Answer, answer);
        QFETCH(QString, refusal);
        record->answer = answer;
        const std::optional<QString> expected = refusal.isEmpty() ? std::nullopt : std::optional(refusal);
        for (int job = 0; job < 6; ++job) {
            QCOMPARE(pass(), expected);
            QCOMPARE(record->promptsOnScreen, 0);
        }
        QCOMPARE(record->unlocksAsked, 1);
        QCOMPARE(record->promptsShown, 1);
    }

    // A prompt nobody comes to stays up, and every job waits for it, however long: the program never
    // takes it down, nor leaves it up while it goes on without it. The wait is said for as long as
    // the prompt is up, and no longer. Its answer, when it comes, holds for every job.
    void aPromptNobodyAnswersHoldsTheJobsUntilItIsAnswered_data() {
        QTest::addColumn<Answer>("given");
        QTest::newRow("turned down at last") << Answer::TurnsDown;
        QTest::newRow("unlocked at last") << Answer::Unlocks;
    }

    void aPromptNobodyAnswersHoldsTheJobsUntilItIsAnswered() {
        QFETCH(Answer, given);
        record->answer = Answer::Later;
        QSignalSpy waitChanges(&KeychainWait::instance(), &KeychainWait::waitingChanged);
        const auto jobs = startJobs(3);
        QTRY_COMPARE(record->promptsOnScreen, 1);
        QVERIFY(waitingFor(Kind::Prompt));
        QTest::qWait(1000);
        QVERIFY(std::none_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->done; }));
        QCOMPARE(record->promptsOnScreen, 1);
        QVERIFY(waitingFor(Kind::Prompt));
        // The prompt is what is waited for, not an answer to a call.
        QVERIFY(!waitingFor(Kind::Answer));
        record->answerOpenPrompt(given);
        QTRY_VERIFY(allEnded(jobs));
        for (const auto& job : jobs) {
            QVERIFY(!job->error);
            QCOMPARE(job->value->has_value(), given != Answer::Unlocks);
        }
        QVERIFY(!waitingFor(Kind::Prompt));
        QCOMPARE(promptWaitsIn(waitChanges), 2);
        QCOMPARE(record->promptsShown, 1);
        QCOMPARE(record->promptsOnScreen, 0);
    }

    // Jobs on an open keychain are quick: nothing is said of them.
    void jobsOnAnOpenKeychainAreNoWait() {
        record->locked = false;
        QSignalSpy waitChanges(&KeychainWait::instance(), &KeychainWait::waitingChanged);
        for (int job = 0; job < 3; ++job) {
            QCOMPARE(pass(), std::nullopt);
        }
        QCOMPARE(promptWaitsIn(waitChanges), 0);
        QCOMPARE(record->unlocksAsked, 0);
    }

    // The keychain unlocked from elsewhere after the unlock was turned down lets the jobs through;
    // locked again after that, it is asked once more.
    void aKeychainFoundOpenMayBeAskedAgainOnceLockedAgain() {
        QVERIFY(pass().has_value());
        QVERIFY(pass().has_value());
        record->locked = false;
        QCOMPARE(pass(), std::nullopt);
        record->locked = true;
        record->answer = Answer::Unlocks;
        QCOMPARE(pass(), std::nullopt);
        QCOMPARE(pass(), std::nullopt);
        QCOMPARE(record->unlocksAsked, 2);
    }

    // Jobs that come while the prompt is up wait for its answer and ask for no prompt of their own.
    void jobsWhileThePromptIsUpWaitForItsAnswer_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("unlocked") << Answer::Unlocks;
        QTest::newRow("turned down") << Answer::TurnsDown;
    }

    void jobsWhileThePromptIsUpWaitForItsAnswer() {
        QFETCH(Answer, answer);
        record->answer = answer;
        record->answerAfter = std::chrono::milliseconds(50);
        const auto jobs = startJobs(3);
        QTRY_VERIFY(allEnded(jobs));
        for (const auto& job : jobs) {
            QVERIFY(!job->error);
            QCOMPARE(job->value->has_value(), answer != Answer::Unlocks);
        }
        QCOMPARE(record->unlocksAsked, 1);
        QCOMPARE(record->promptsShown, 1);
    }

    // Where there is no Secret Service, every job starts as it did (the keychain prompts, or fails,
    // by itself); a collection that opens without a prompt lets the job through.
    void nothingToShowLetsTheJobStart_data() {
        QTest::addColumn<bool>("noService");
        QTest::addColumn<int>("unlocksAsked");
        QTest::newRow("no Secret Service") << true << 0;
        QTest::newRow("unlocked without a prompt") << false << 1;
    }

    void nothingToShowLetsTheJobStart() {
        QFETCH(bool, noService);
        QFETCH(int, unlocksAsked);
        record->noService = noService;
        record->unlocksWithoutPrompt = true;
        QCOMPARE(pass(), std::nullopt);
        QCOMPARE(pass(), std::nullopt);
        QCOMPARE(record->unlocksAsked, unlocksAsked);
        QCOMPARE(record->promptsShown, 0);
    }

    // A keychain that would prompt by itself at any job, with no prompt of the program's to follow,
    // gets none, and asks for no unlock. One without a default keyring (it would ask for a new
    // keyring's password) is no keychain for the rest of the run, even once it has one; so is one
    // that gave no answer in time, to the look or to the ask for an unlock: nothing waits for it
    // again. One that answered with an error refuses that job only, and is looked at again at the
    // next.
    void aKeychainThatWouldPromptByItselfGetsNoJob_data() {
        QTest::addColumn<QString>("keychain");
        QTest::addColumn<SetAside>("setAside");
        QTest::addColumn<int>("looks");
        QTest::addColumn<int>("unlocksAsked");
        QTest::newRow("no default keyring") << QStringLiteral("no keyring") << SetAside::NoKeyring << 1 << 0;
        QTest::newRow("an error instead of a word on its keyring")
            << QStringLiteral("failing") << SetAside::No << 3 << 0;
        QTest::newRow("no answer to the look in time")
            << QStringLiteral("silent") << SetAside::Silent << 1 << 0;
        QTest::newRow("no answer to the ask for an unlock in time")
            << QStringLiteral("unlock unanswered") << SetAside::Silent << 1 << 1;
    }

    void aKeychainThatWouldPromptByItselfGetsNoJob() {
        QFETCH(QString, keychain);
        QFETCH(SetAside, setAside);
        QFETCH(int, looks);
        QFETCH(int, unlocksAsked);
        record->noDefaultKeyring = keychain == QLatin1String("no keyring");
        record->failing = keychain == QLatin1String("failing");
        record->silent = keychain == QLatin1String("silent");
        record->unlockUnanswered = keychain == QLatin1String("unlock unanswered");
        const std::optional<Refusal> first = tasks.run(gate->pass());
        QVERIFY(first.has_value());
        QCOMPARE(first->forTheRun, setAside != SetAside::No);
        QCOMPARE(gate->setAside(), setAside);
        QVERIFY(pass().has_value());

        record->noDefaultKeyring = false;
        record->failing = false;
        record->silent = false;
        record->unlockUnanswered = false;
        record->locked = false;
        QCOMPARE(pass().has_value(), setAside != SetAside::No);
        QCOMPARE(record->looks, looks);
        QCOMPARE(record->unlocksAsked, unlocksAsked);
        QCOMPARE(record->promptsShown, 0);
    }

    // The look at the lock waits for the keychain's answer, and is said as such a wait for as long
    // as it lasts (never as a prompt); the prompt that may follow is said as a prompt. A look that
    // runs out of time sets the keychain aside: the next job is refused at once, with no look and
    // no wait. A job the store saw get no answer (noteSilence) does the same.
    void aLookIsAWaitForAnAnswer_data() {
        QTest::addColumn<State>("answered");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("promptWaits"); // began and ended
        QTest::newRow("open") << State::Open << true << 0;
        QTest::newRow("locked, unlocked at its prompt") << State::Locked << true << 2;
        QTest::newRow("no answer in time") << State::Silent << false << 0;
    }

    void aLookIsAWaitForAnAnswer() {
        QFETCH(State, answered);
        QFETCH(bool, passes);
        QFETCH(int, promptWaits);
        record->locked = answered == State::Locked;
        record->answer = Answer::Unlocks;
        record->holdsLooks = true;
        QSignalSpy waitChanges(&KeychainWait::instance(), &KeychainWait::waitingChanged);
        const auto job = tasks.start(gate->pass());
        QTRY_COMPARE(record->looksWaiting(), 1);
        QVERIFY(waitingFor(Kind::Answer));
        QVERIFY(!waitingFor(Kind::Prompt));
        QVERIFY(!job->done);

        record->holdsLooks = false;
        record->answerHeldLooks(answered);
        QTRY_VERIFY(job->done);
        QVERIFY(!job->error);
        QCOMPARE(!job->value->has_value(), passes);
        QVERIFY(!waitingFor(Kind::Answer));
        QCOMPARE(promptWaitsIn(waitChanges), promptWaits);

        // The next job: looked at again, unless the keychain was set aside.
        waitChanges.clear();
        QCOMPARE(pass().has_value(), !passes);
        QCOMPARE(record->looks, passes ? 2 : 1);
        QCOMPARE(waitsIn(waitChanges, Kind::Answer), passes ? 2 : 0);
    }
};

QTEST_GUILESS_MAIN(KeychainUnlockGateTest)
#include "keychain_unlock_gate_test.moc"
