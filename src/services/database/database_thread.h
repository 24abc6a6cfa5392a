#pragma once

#include "core/shell/app_error.h"
#include "services/database/database_service.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace SQLite {
class Database;
}

// The one thread of a connection of its own to the program's database (the readers', the writer's):
// what is started on it runs there one after the other, in the order started, and what a job hands
// back reaches the interface thread through a future.
class DatabaseThread {
public:
    // What a job that ended reports: whether it failed, and why.
    struct Outcome {
        bool failed = false;
        QString error;
    };
    // Whether the thread, once idle, stays for the next job (a connection kept open on it must always
    // be used where it was opened) or ends until a job comes.
    enum class Idle { keepsThread, endsThread };

    explicit DatabaseThread(Idle idle);
    DatabaseThread(const DatabaseThread&) = delete;
    DatabaseThread& operator=(const DatabaseThread&) = delete;

    // Runs the job on the thread; the future ends with what it reported. Waiting for it
    // (waitForFinished) only waits: the job never runs on the waiting thread. (A promise of our own
    // rather than QtConcurrent::run, whose future, waited for before its turn, runs the work on the
    // waiting thread, and with it the connection.)
    QFuture<Outcome> start(std::function<Outcome()> job);
    // Runs the task on the thread after what was started before, with nothing to report.
    void post(std::function<void()> task);
    // Waits until everything started has run.
    void waitForDone();

    // Runs the work on the thread of the program's database service that `which` answers (asking
    // for it first, which opens the service's connection when it is not open and raises as that
    // does) and answers what the work returned; its failure is raised here as AppError with its
    // message. The value stays where the thread put it until it is taken: a list moved out whole,
    // never copied (a copy shared with the future would cost a full copy at its first change).
    template <typename T, typename Owner>
    static QCoro::Task<T> resultOf(Owner& (DatabaseService::*which)(), std::function<T(SQLite::Database&)> work);

private:
    QThreadPool _pool;
};

template <typename T, typename Owner>
QCoro::Task<T> DatabaseThread::resultOf(Owner& (DatabaseService::*which)(), std::function<T(SQLite::Database&)> work) {
    auto result = std::make_shared<std::optional<T>>();
    std::function<void(SQLite::Database&)> job = [work = std::move(work), result](SQLite::Database& db) {
        result->emplace(work(db));
    };
    QFuture<Outcome> running = (DatabaseService::instance().*which)().start(std::move(job));
    const Outcome outcome = co_await running;
    if (outcome.failed) {
        throw AppError(outcome.error);
    }
    co_return std::move(**result);
}
