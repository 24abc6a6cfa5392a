#include "core/shell/app_error.h"
#include "providers/sync/serial_run.h"

#include <QCoroSignal>
#include <QPointer>
#include <QtTest>

namespace {

// Lets the rounds of a test's run go on when the test says so.
class RoundLatch : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// The rounds of a run: each counts itself and waits for the latch; the next one fails when told.
struct Rounds {
    RoundLatch latch;
    int started = 0;
    bool failNext = false;

    QCoro::Task<void> round() {
        ++started;
        co_await qCoro(&latch, &RoundLatch::opened);
        if (failNext) {
            failNext = false;
            throw AppError(QStringLiteral("the round failed"));
        }
    }
};

// One caller of the run: what became of its await.
struct Caller {
    bool done = false;
    QString failure;
};

// The cases start it and drop the task (a cast to void): it runs on and records its end in caller.
QCoro::Task<void> callRun(SerialRun* run, Rounds* rounds, Caller* caller) {
    try {
        co_await run->run([rounds] { return rounds->round(); });
    } catch (const AppError& error) {
        caller->failure = error.message();
    }
    caller->done = true;
}

} // namespace

// The one-at-a-time runner of a holder's push or pull: who joins, who goes on, and when.
class SerialRunTest : public QObject {
    Q_OBJECT

private slots:
    // A caller that comes while the run goes makes it go round once more, and ends with it.
    void aJoinedCallerEndsWithTheRun() {
        SerialRun run;
        Rounds rounds;
        Caller first;
        Caller second;
        static_cast<void>(callRun(&run, &rounds, &first));
        QVERIFY(run.isRunning());
        static_cast<void>(callRun(&run, &rounds, &second));
        QCOMPARE(rounds.started, 1);
        emit rounds.latch.opened();
        QTRY_COMPARE(rounds.started, 2);
        QVERIFY(!first.done);
        QVERIFY(!second.done);
        emit rounds.latch.opened();
        QTRY_VERIFY(first.done && second.done);
        QVERIFY(!run.isRunning());
        QVERIFY(first.failure.isEmpty() && second.failure.isEmpty());
    }

    // A round that fails ends the run: its starter hears the failure, the joined caller goes on, and
    // the next caller starts a run of its own.
    void aFailedRunLetsEveryoneGoAndTheNextRuns() {
        SerialRun run;
        Rounds rounds;
        rounds.failNext = true;
        Caller starter;
        Caller joined;
        static_cast<void>(callRun(&run, &rounds, &starter));
        static_cast<void>(callRun(&run, &rounds, &joined));
        emit rounds.latch.opened();
        QTRY_VERIFY(starter.done && joined.done);
        QCOMPARE(starter.failure, QStringLiteral("the round failed"));
        QVERIFY(joined.failure.isEmpty());
        QCOMPARE(rounds.started, 1);
        QVERIFY(!run.isRunning());

        Caller next;
        static_cast<void>(callRun(&run, &rounds, &next));
        QVERIFY(run.isRunning());
        QCOMPARE(rounds.started, 2);
        emit rounds.latch.opened();
        QTRY_VERIFY(next.done);
        QVERIFY(next.failure.isEmpty());
    }

    void joinedCallersGoOnWhenTheRunnerGoesAway_data() {
        QTest::addColumn<bool>("withItsHolder");
        QTest::newRow("the runner is deleted") << false;
        QTest::newRow("its holder is deleted") << true;
    }

    // The runner goes away in the middle of a run: the caller that joined goes on, from the event
    // loop and not inside the deletion; the starter goes on when its round ends.
    void joinedCallersGoOnWhenTheRunnerGoesAway() {
        QFETCH(bool, withItsHolder);
        auto* holder = new QObject;
        QPointer<SerialRun> run = new SerialRun(holder);
        Rounds rounds;
        Caller starter;
        Caller joined;
        static_cast<void>(callRun(run, &rounds, &starter));
        static_cast<void>(callRun(run, &rounds, &joined));
        if (withItsHolder) {
            delete holder;
        } else {
            delete run.data();
        }
        QVERIFY(run.isNull());
        QVERIFY(!joined.done);
        QTRY_VERIFY(joined.done);
        QVERIFY(!starter.done);
        emit rounds.latch.opened();
        QTRY_VERIFY(starter.done);
        QCOMPARE(rounds.started, 1);
        if (!withItsHolder) {
            delete holder;
        }
    }
};

QTEST_GUILESS_MAIN(SerialRunTest)
#include "serial_run_test.moc"
