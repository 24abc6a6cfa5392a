/*
 * Hands a failing coroutine to DetachedTask::start() and waits until the captured log holds the
 * label, the word "failed" and the error's text. One row throws before any wait, the other after a
 * timer wait, so both ways a failure can leave the coroutine are covered.
 */
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "support/log_capture.h"

#include <QCoroTimer>
#include <QTimer>
#include <QtTest>

namespace {
// Fails before its first wait, or after it, as a handler started from a click may.
QCoro::Task<int> failingWork(bool afterAWait, bool* finished) {
    if (afterAWait) {
        QTimer timer;
        timer.start(std::chrono::milliseconds(10));
        co_await timer;
    }
    *finished = true;
    throw AppError(QStringLiteral("the disk is full"));
}
} // namespace

class DetachedTaskTest : public QObject {
    Q_OBJECT

private slots:
    void failureReachesTheLog_data() {
        QTest::addColumn<bool>("afterAWait");
        QTest::newRow("at once") << false;
        QTest::newRow("after a wait") << true;
    }

    void failureReachesTheLog() {
        QFETCH(bool, afterAWait);
        LogCapture log;
        bool finished = false;
        DetachedTask::start(failingWork(afterAWait, &finished), QStringLiteral("Saving the sale"));
        QTRY_VERIFY(finished);
        // The flag is set just before the throw, so it does not yet prove that the failure was
        // logged.
        QTRY_VERIFY2(log.mentions(QStringLiteral("Saving the sale failed: the disk is full")),
                     qPrintable(log.lines().join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(DetachedTaskTest)
#include "detached_task_test.moc"
