/*
 * Runs jobs one at a time on a one-thread pool and hands each outcome back through a future.
 */
#include "services/database/database_thread.h"

#include <QPromise>

DatabaseThread::DatabaseThread(Idle idle) {
    _pool.setMaxThreadCount(1);
    if (idle == Idle::keepsThread) {
        // A negative expiry keeps the idle thread alive; otherwise the pool's default timeout ends
        // it.
        _pool.setExpiryTimeout(-1);
    }
}

QFuture<DatabaseThread::Outcome> DatabaseThread::start(std::function<Outcome()> job) {
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    _pool.start([promise, job = std::move(job)] {
        promise->addResult(job());
        promise->finish();
    });
    return future;
}

void DatabaseThread::post(std::function<void()> task) {
    _pool.start(std::move(task));
}

void DatabaseThread::waitForDone() {
    _pool.waitForDone();
}
