#include "providers/pin_attempts.h"
#include "services/app_meta_store.h"
#include "services/database/database_service.h"
#include "services/restore_gate.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <optional>

// The wait the PIN lock imposes after wrong PINs in a row, on a wall clock the test moves by hand, kept
// in the database across runs of the program.
class PinAttemptsTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    qint64 now = 1'700'000'000'000;

    void useTestClock(PinAttempts& attempts) {
        attempts.setClock([this] { return now; });
    }

    static void wrong(PinAttempts& attempts, int times) {
        for (int i = 0; i < times; ++i) {
            attempts.recordWrong();
        }
    }

private slots:
    void init() { env.resetDatabase(); }

    void waitGrowsWithWrongPinsInARow_data() {
        QTest::addColumn<int>("wrong");
        QTest::addColumn<qint64>("laterMs"); // time passed since the last wrong PIN
        QTest::addColumn<int>("waitSeconds");
        QTest::addColumn<bool>("password");
        QTest::newRow("four wrong: no wait") << 4 << qint64(0) << 0 << false;
        QTest::newRow("fifth wrong: 30 s") << 5 << qint64(0) << 30 << false;
        QTest::newRow("fifth wrong, 29.5 s later: 1 s left") << 5 << qint64(29'500) << 1 << false;
        QTest::newRow("fifth wrong, 30 s later: free") << 5 << qint64(30'000) << 0 << false;
        QTest::newRow("sixth wrong: 60 s") << 6 << qint64(0) << 60 << false;
        QTest::newRow("eighth wrong: 240 s") << 8 << qint64(0) << 240 << false;
        QTest::newRow("eighth wrong, 239 s later: 1 s left") << 8 << qint64(239'000) << 1 << false;
        QTest::newRow("ninth wrong: the PIN still") << 9 << qint64(480'000) << 0 << false;
        QTest::newRow("tenth wrong: the password") << 10 << qint64(0) << 960 << true;
        // However many, the wait stays a finite time ahead (30 s doubled 20 times at most).
        QTest::newRow("two hundred wrong") << 200 << qint64(0) << 30 * (1 << 20) << true;
    }

    void waitGrowsWithWrongPinsInARow() {
        QFETCH(int, wrong);
        QFETCH(qint64, laterMs);
        QFETCH(int, waitSeconds);
        QFETCH(bool, password);
        PinAttempts attempts;
        useTestClock(attempts);
        PinAttemptsTest::wrong(attempts, wrong);
        now += laterMs;
        QCOMPARE(attempts.remainingWaitSeconds(), waitSeconds);
        QCOMPARE(attempts.isWaiting(), waitSeconds > 0);
        QCOMPARE(attempts.wrongInARow(), wrong);
        QCOMPARE(attempts.needsPassword(), password);
    }

    // While a restore runs, wrong PINs count and make the pad wait as ever, but nothing is written
    // (the restore would refuse the write, or refuse itself for it); once it has ended they are kept,
    // and a new run reads them back.
    void triesDuringARestoreAreKeptAfterIt() {
        PinAttempts attempts;
        useTestClock(attempts);
        AppMetaStore::value(QString::fromLatin1(PinAttempts::countName));
        const qint64 changesBefore = DatabaseService::db().getTotalChanges();
        std::optional<RestoreGate::Restore> restoring{std::in_place};
        wrong(attempts, 6);
        QCOMPARE(attempts.remainingWaitSeconds(), 60);
        QCOMPARE(DatabaseService::db().getTotalChanges(), changesBefore);
        restoring.reset();
        QTRY_COMPARE(AppMetaStore::value(QString::fromLatin1(PinAttempts::countName)), QStringLiteral("6"));
        PinAttempts nextRun;
        useTestClock(nextRun);
        QCOMPARE(nextRun.remainingWaitSeconds(), 60);
    }

    // A right PIN ends the wait and the count: the next wrong one is the first of a new row, and the
    // database keeps nothing of the old row.
    void rightPinStartsAfresh() {
        PinAttempts attempts;
        useTestClock(attempts);
        wrong(attempts, 6);
        QVERIFY(attempts.isWaiting());
        attempts.recordRight();
        QVERIFY(!attempts.isWaiting());
        QCOMPARE(attempts.wrongInARow(), 0);
        QVERIFY(!AppMetaStore::value(QString::fromLatin1(PinAttempts::countName)));
        QVERIFY(!AppMetaStore::value(QString::fromLatin1(PinAttempts::waitUntilName)));
        wrong(attempts, 4);
        QVERIFY(!attempts.isWaiting());
        attempts.recordWrong();
        QCOMPARE(attempts.remainingWaitSeconds(), 30);
    }

    // Killing the program changes nothing: the next run (a new holder) reads the count and the wait
    // back, the wait goes on counting from where it was, and ten in a row still ask for the password.
    void aRestartKeepsTheCountAndTheWait() {
        {
            PinAttempts run;
            useTestClock(run);
            wrong(run, 5);
        }
        now += 10'000;
        PinAttempts next;
        useTestClock(next);
        QCOMPARE(next.wrongInARow(), 5);
        QCOMPARE(next.remainingWaitSeconds(), 20);
        now += 20'000;
        wrong(next, 5);
        next.forget();
        QCOMPARE(next.wrongInARow(), 10);
        QVERIFY(next.needsPassword());
    }

    // The wait is wall-clock time: a clock set back a day does not lock the pad for that day (the
    // wait starts again at the length the count allows, and counts down), a clock set forward ends
    // the wait, but the count stays and the next wrong PIN waits longer.
    void aClockThatJumpsNeitherLocksForEverNorForgets_data() {
        QTest::addColumn<qint64>("jumpMs");
        QTest::addColumn<int>("waitSeconds");
        QTest::newRow("a day back") << qint64(-86'400'000) << 60;
        QTest::newRow("a year back") << qint64(-365LL * 86'400'000) << 60;
        QTest::newRow("an hour forward") << qint64(3'600'000) << 0;
    }

    void aClockThatJumpsNeitherLocksForEverNorForgets() {
        QFETCH(qint64, jumpMs);
        QFETCH(int, waitSeconds);
        {
            PinAttempts run;
            useTestClock(run);
            wrong(run, 6);
        }
        now += jumpMs;
        PinAttempts next;
        useTestClock(next);
        QCOMPARE(next.remainingWaitSeconds(), waitSeconds);
        now += 30'000;
        QCOMPARE(next.remainingWaitSeconds(), qMax(0, waitSeconds - 30));
        now += 30'000;
        QVERIFY(!next.isWaiting());
        next.recordWrong();
        QCOMPARE(next.remainingWaitSeconds(), 120);
    }

    // A stored moment that is not a number counts as no wait; the count is still read.
    void anUnreadableMomentIsNoWait() {
        AppMetaStore::setValue(QString::fromLatin1(PinAttempts::countName), QStringLiteral("7"));
        AppMetaStore::setValue(QString::fromLatin1(PinAttempts::waitUntilName), QStringLiteral("soon"));
        PinAttempts attempts;
        useTestClock(attempts);
        QCOMPARE(attempts.wrongInARow(), 7);
        QVERIFY(!attempts.isWaiting());
    }
};

QTEST_GUILESS_MAIN(PinAttemptsTest)
#include "pin_attempts_test.moc"
