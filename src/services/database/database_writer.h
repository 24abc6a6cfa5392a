#pragma once

#include "services/database/database_service.h"
#include "services/database/database_thread.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <atomic>
#include <functional>
#include <utility>

namespace SQLite {
class Database;
}

// One long write away from the interface thread (the cloud restore's rebuild of every table, which
// takes minutes on a big shop): a thread of its own with a connection of its own to the program's
// database file, opened for the write and closed after it, configured as the program's own
// connection is (foreign keys, recursive triggers, the writer's busy wait), with a page cache of 64 MB
// (a long write changes many pages; the usual 2 MB would write each to the log many times over). The
// write is a function
// given that connection; it runs there and hands back plain values that the awaiting coroutine gets
// on the interface thread; its failure is raised there as AppError with its message. Writes run one
// after the other; the memory a write freed goes back to the system when it ends.
//
// The write keeps the file for as long as its transaction lasts: a write of the interface thread's
// connection meanwhile waits for it, and fails after the busy wait, unless the write says it keeps
// the file for long (LongWriteHold, as the restore does): then that write fails at once, with the
// hold's reason. Nothing else crosses between the threads: a write must not touch the interface
// thread's connection, its statements or any QObject.
//
// DatabaseService owns the writer and closes it before its own connection: closing stops a running
// write at its next step (it fails, and SQLite undoes what its transaction did) and waits for it.
class DatabaseWriter {
public:
    explicit DatabaseWriter(QString path);
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    // Runs the work on the writer of the program's database (opening the interface thread's
    // connection first when it is not open, which raises as DatabaseService::database does) and
    // answers what it returned.
    template <typename T> static QCoro::Task<T> write(std::function<T(SQLite::Database&)> work);

    using Outcome = DatabaseThread::Outcome;
    // Starts the work on the writer's thread; the future ends when it has run (or failed).
    QFuture<Outcome> start(std::function<void(SQLite::Database&)> work);

private:
    Outcome runHere(const std::function<void(SQLite::Database&)>& work);
    static int progress(void* writer);

    const QString _path;
    std::atomic<bool> _closing = false;
    DatabaseThread _thread{DatabaseThread::Idle::endsThread};
};

template <typename T> QCoro::Task<T> DatabaseWriter::write(std::function<T(SQLite::Database&)> work) {
    return DatabaseThread::resultOf<T>(&DatabaseService::writer, std::move(work));
}
