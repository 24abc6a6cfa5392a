#include "core/security/keychain_unlock_gate.h"
#include "support/fake_keychain.h"
#include "support/run_task.h"

#include <QtTest>

namespace {

using Answer = KeychainLockRecord::Answer;

QCoro::Task<void> passInto(KeychainUnlockGate* gate, std::optional<QString>* refusal, bool* done) {
    *refusal = co_await gate->pass();
    *done = true;
}
} // namespace

// The gate before every keychain job: a locked collection is asked to unlock once per run while it
// stays locked, and its prompt is waited for until it is answered.
class KeychainUnlockGateTest : public QObject {
    Q_OBJECT

    std::shared_ptr<KeychainLockRecord> record;
    std::unique_ptr<KeychainUnlockGate> gate;

private slots:
    void init() {
        record = std::make_shared<KeychainLockRecord>();
        gate = std::make_unique<KeychainUnlockGate>(std::make_unique<FakeKeychainLock>(record));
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
            QCOMPARE(runTask(gate->pass()), expected);
            QCOMPARE(record->promptsOnScreen, 0);
        }
        QCOMPARE(record->unlocksAsked, 1);
        QCOMPARE(record->promptsShown, 1);
    }

    // A prompt nobody comes to stays up, and every job waits for it, however long: the program never
    // takes it down, nor leaves it up while it goes on without it. Its answer, when it comes, holds
    // for them all.
    void aPromptNobodyAnswersHoldsTheJobsUntilItIsAnswered_data() {
        QTest::addColumn<Answer>("given");
        QTest::newRow("turned down at last") << Answer::TurnsDown;
        QTest::newRow("unlocked at last") << Answer::Unlocks;
    }

    void aPromptNobodyAnswersHoldsTheJobsUntilItIsAnswered() {
        QFETCH(Answer, given);
        record->answer = Answer::Later;
        constexpr int jobs = 3;
        std::array<std::optional<QString>, jobs> refusals;
        std::array<bool, jobs> done{};
        std::vector<QCoro::Task<void>> passing;
        for (int job = 0; job < jobs; ++job) {
            passing.push_back(passInto(gate.get(), &refusals.at(job), &done.at(job)));
        }
        QTest::qWait(1000);
        QVERIFY(std::none_of(done.begin(), done.end(), [](bool ended) { return ended; }));
        QCOMPARE(record->promptsOnScreen, 1);
        record->answerOpenPrompt(given);
        QTRY_VERIFY(std::all_of(done.begin(), done.end(), [](bool ended) { return ended; }));
        for (const std::optional<QString>& refusal : refusals) {
            QCOMPARE(refusal.has_value(), given != Answer::Unlocks);
        }
        QCOMPARE(record->promptsShown, 1);
        QCOMPARE(record->promptsOnScreen, 0);
    }

    // The keychain unlocked from elsewhere after the unlock was turned down lets the jobs through;
    // locked again after that, it is asked once more.
    void aKeychainFoundOpenMayBeAskedAgainOnceLockedAgain() {
        QVERIFY(runTask(gate->pass()).has_value());
        QVERIFY(runTask(gate->pass()).has_value());
        record->locked = false;
        QCOMPARE(runTask(gate->pass()), std::nullopt);
        record->locked = true;
        record->answer = Answer::Unlocks;
        QCOMPARE(runTask(gate->pass()), std::nullopt);
        QCOMPARE(runTask(gate->pass()), std::nullopt);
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
        constexpr int jobs = 3;
        std::array<std::optional<QString>, jobs> refusals;
        std::array<bool, jobs> done{};
        std::vector<QCoro::Task<void>> passing;
        for (int job = 0; job < jobs; ++job) {
            passing.push_back(passInto(gate.get(), &refusals.at(job), &done.at(job)));
        }
        QTRY_VERIFY(std::all_of(done.begin(), done.end(), [](bool ended) { return ended; }));
        for (const std::optional<QString>& refusal : refusals) {
            QCOMPARE(refusal.has_value(), answer != Answer::Unlocks);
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
        QCOMPARE(runTask(gate->pass()), std::nullopt);
        QCOMPARE(runTask(gate->pass()), std::nullopt);
        QCOMPARE(record->unlocksAsked, unlocksAsked);
        QCOMPARE(record->promptsShown, 0);
    }
};

QTEST_GUILESS_MAIN(KeychainUnlockGateTest)
#include "keychain_unlock_gate_test.moc"
