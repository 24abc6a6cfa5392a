#include "core/security/keychain_prompt_wait.h"
#include "core/security/keychain_unlock_gate.h"
#include "support/fake_keychain.h"
#include "support/row_tasks.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

using Answer = KeychainLockRecord::Answer;
using Refusal = KeychainUnlockGate::Refusal;

// The sentence a job was refused with, or nothing when it may start.
std::optional<QString> sentenceOf(const std::optional<Refusal>& refusal) {
    return refusal ? std::optional<QString>(refusal->sentence) : std::nullopt;
}

} // namespace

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
        QVERIFY(tasks.endAll([this] { record->answerOpenPrompt(Answer::TurnsDown); }));
        QVERIFY(!KeychainPromptWait::instance().waiting());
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
        QSignalSpy waitChanges(&KeychainPromptWait::instance(), &KeychainPromptWait::waitingChanged);
        const auto jobs = startJobs(3);
        QTRY_COMPARE(record->promptsOnScreen, 1);
        QVERIFY(KeychainPromptWait::instance().waiting());
        QTest::qWait(1000);
        QVERIFY(std::none_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->done; }));
        QCOMPARE(record->promptsOnScreen, 1);
        QVERIFY(KeychainPromptWait::instance().waiting());
        record->answerOpenPrompt(given);
        QTRY_VERIFY(allEnded(jobs));
        for (const auto& job : jobs) {
            QVERIFY(!job->error);
            QCOMPARE(job->value->has_value(), given != Answer::Unlocks);
        }
        QVERIFY(!KeychainPromptWait::instance().waiting());
        QCOMPARE(waitChanges.count(), 2);
        QCOMPARE(record->promptsShown, 1);
        QCOMPARE(record->promptsOnScreen, 0);
    }

    // Jobs on an open keychain are quick: nothing is said of them.
    void jobsOnAnOpenKeychainAreNoWait() {
        record->locked = false;
        QSignalSpy waitChanges(&KeychainPromptWait::instance(), &KeychainPromptWait::waitingChanged);
        for (int job = 0; job < 3; ++job) {
            QCOMPARE(pass(), std::nullopt);
        }
        QCOMPARE(waitChanges.count(), 0);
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
    // keyring's password) is no keychain for the rest of the run, even once it has one; one that did
    // not say how its keyring is refuses that job only, and is looked at again at the next.
    void aKeychainThatWouldPromptByItselfGetsNoJob_data() {
        QTest::addColumn<bool>("noDefaultKeyring"); // else: it does not say
        QTest::addColumn<bool>("refusedOnceOpen");  // after it is found open and unlocked
        QTest::addColumn<int>("looks");
        QTest::newRow("no default keyring") << true << true << 1;
        QTest::newRow("no word on its keyring") << false << false << 3;
    }

    void aKeychainThatWouldPromptByItselfGetsNoJob() {
        QFETCH(bool, noDefaultKeyring);
        QFETCH(bool, refusedOnceOpen);
        QFETCH(int, looks);
        record->noDefaultKeyring = noDefaultKeyring;
        record->unanswered = !noDefaultKeyring;
        const std::optional<Refusal> first = tasks.run(gate->pass());
        QVERIFY(first.has_value());
        QCOMPARE(first->noKeyring, noDefaultKeyring);
        QCOMPARE(gate->foundNoKeyring(), noDefaultKeyring);
        QVERIFY(pass().has_value());

        record->noDefaultKeyring = false;
        record->unanswered = false;
        record->locked = false;
        QCOMPARE(pass().has_value(), refusedOnceOpen);
        QCOMPARE(record->looks, looks);
        QCOMPARE(record->unlocksAsked, 0);
        QCOMPARE(record->promptsShown, 0);
    }
};

QTEST_GUILESS_MAIN(KeychainUnlockGateTest)
#include "keychain_unlock_gate_test.moc"
