#include "core/shell/turn_queue.h"
#include "support/held_step.h"
#include "support/run_task.h"

#include <QStringList>
#include <QtTest>
#include <memory>
#include <stdexcept>

namespace {
// One piece of work: it takes its turn, notes that it began, waits at its step until the test lets
// it go, notes its end, and fails at the end when told to.
QCoro::Task<void> takeTurnAndWork(TurnQueue* queue, QString name, HeldStep* step, bool fails, QStringList* log) {
    const TurnQueue::Turn turn = co_await queue->take();
    log->append(name + QStringLiteral(" began"));
    co_await step->run();
    log->append(name + QStringLiteral(" ended"));
    if (fails) {
        throw std::runtime_error("the work failed");
    }
}

QCoro::Task<void> quietly(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::runtime_error& error) {
        qInfo() << "expected failure:" << error.what();
    }
}
} // namespace

class TurnQueueTest : public QObject {
    Q_OBJECT

private slots:
    // Work that overlaps in time runs one piece at a time, in the order it asked, whatever order it
    // is let go in, and a piece that fails still hands the turn on.
    void turnsGoInTheOrderAsked_data() {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("every piece done") << false;
        QTest::newRow("the first fails") << true;
    }

    void turnsGoInTheOrderAsked() {
        QFETCH(bool, firstFails);
        TurnQueue queue;
        HeldStep first;
        HeldStep second;
        HeldStep third;
        QStringList log;
        QCoro::Task<void> a = quietly(takeTurnAndWork(&queue, QStringLiteral("a"), &first, firstFails, &log));
        QCoro::Task<void> b = quietly(takeTurnAndWork(&queue, QStringLiteral("b"), &second, false, &log));
        QCoro::Task<void> c = quietly(takeTurnAndWork(&queue, QStringLiteral("c"), &third, false, &log));
        QVERIFY(queue.busy());
        // The later pieces are let go first: they still wait for the first.
        third.open();
        second.open();
        QTest::qWait(20);
        QCOMPARE(log, QStringList{"a began"});
        first.open();
        runTask(std::move(a));
        runTask(std::move(b));
        runTask(std::move(c));
        QCOMPARE(log, (QStringList{"a began", "a ended", "b began", "b ended", "c began", "c ended"}));
        QVERIFY(!queue.busy());
    }

    // A queue that goes while work waits for its turn: the waiting work still goes on, the one whose
    // turn was already handed on included, and turns that end after it went touch nothing of it.
    // Each piece runs to its end (a piece that never went on would not).
    void waitingWorkGoesOnWhenTheQueueGoes_data() {
        QTest::addColumn<bool>("firstEndsBefore"); // the held turn ends just before the queue goes
        QTest::newRow("a turn still held") << false;
        QTest::newRow("the next turn already handed on") << true;
    }

    void waitingWorkGoesOnWhenTheQueueGoes() {
        QFETCH(bool, firstEndsBefore);
        auto queue = std::make_unique<TurnQueue>();
        HeldStep first;
        HeldStep rest;
        rest.open();
        QStringList log;
        QCoro::Task<void> a = quietly(takeTurnAndWork(queue.get(), QStringLiteral("a"), &first, false, &log));
        QCoro::Task<void> b = quietly(takeTurnAndWork(queue.get(), QStringLiteral("b"), &rest, false, &log));
        QCoro::Task<void> c = quietly(takeTurnAndWork(queue.get(), QStringLiteral("c"), &rest, false, &log));
        QCOMPARE(log, QStringList{"a began"});
        if (firstEndsBefore) {
            first.open();
        }
        queue.reset();
        if (!firstEndsBefore) {
            first.open();
        }
        runTask(std::move(a));
        runTask(std::move(b));
        runTask(std::move(c));
        // Without a queue the pieces no longer take turns: each ran, in whatever order.
        log.sort();
        QCOMPARE(log, (QStringList{"a began", "a ended", "b began", "b ended", "c began", "c ended"}));
    }
};

QTEST_GUILESS_MAIN(TurnQueueTest)
#include "turn_queue_test.moc"
