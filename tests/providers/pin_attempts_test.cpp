#include "providers/pin_attempts.h"

#include <QtTest>

// The wait the PIN lock imposes after wrong PINs in a row, on a clock the test moves by hand.
class PinAttemptsTest : public QObject {
    Q_OBJECT

    qint64 now = 1'000'000;

    void useTestClock(PinAttempts& attempts) {
        attempts.setClock([this] { return now; });
    }

private slots:
    void waitGrowsWithWrongPinsInARow_data() {
        QTest::addColumn<int>("wrong");
        QTest::addColumn<qint64>("laterMs"); // time passed since the last wrong PIN
        QTest::addColumn<int>("waitSeconds");
        QTest::newRow("four wrong: no wait") << 4 << qint64(0) << 0;
        QTest::newRow("fifth wrong: 30 s") << 5 << qint64(0) << 30;
        QTest::newRow("fifth wrong, 29.5 s later: 1 s left") << 5 << qint64(29'500) << 1;
        QTest::newRow("fifth wrong, 30 s later: free") << 5 << qint64(30'000) << 0;
        QTest::newRow("sixth wrong: 60 s") << 6 << qint64(0) << 60;
        QTest::newRow("eighth wrong: 240 s") << 8 << qint64(0) << 240;
        QTest::newRow("eighth wrong, 239 s later: 1 s left") << 8 << qint64(239'000) << 1;
        // However many, the wait stays a finite time ahead (30 s doubled 20 times at most).
        QTest::newRow("two hundred wrong") << 200 << qint64(0) << 30 * (1 << 20);
    }

    void waitGrowsWithWrongPinsInARow() {
        QFETCH(int, wrong);
        QFETCH(qint64, laterMs);
        QFETCH(int, waitSeconds);
        PinAttempts attempts;
        useTestClock(attempts);
        for (int i = 0; i < wrong; ++i) {
            attempts.recordWrong();
        }
        now += laterMs;
        QCOMPARE(attempts.remainingWaitSeconds(), waitSeconds);
        QCOMPARE(attempts.isWaiting(), waitSeconds > 0);
        QCOMPARE(attempts.wrongInARow(), wrong);
    }

    // A right PIN ends the wait and the count: the next wrong one is the first of a new row.
    void rightPinStartsAfresh() {
        PinAttempts attempts;
        useTestClock(attempts);
        for (int i = 0; i < 6; ++i) {
            attempts.recordWrong();
        }
        QVERIFY(attempts.isWaiting());
        attempts.recordRight();
        QVERIFY(!attempts.isWaiting());
        QCOMPARE(attempts.wrongInARow(), 0);
        for (int i = 0; i < 4; ++i) {
            attempts.recordWrong();
        }
        QVERIFY(!attempts.isWaiting());
        attempts.recordWrong();
        QCOMPARE(attempts.remainingWaitSeconds(), 30);
    }
};

QTEST_GUILESS_MAIN(PinAttemptsTest)
#include "pin_attempts_test.moc"
