#pragma once

#include "services/database/database_service.h"
#include "services/database/database_thread.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace SQLite {
class Database;
}
class StatementCache;

// Long reads (whole tables, reports) away from the interface thread: one thread of its own with its
// own read-only connection to the program's database file, opened there on the first read. A read is
// a function given that connection; it runs there and hands back plain values (records, lists,
// totals) that the awaiting coroutine gets on the interface thread. A read's failure is raised there
// as AppError with the read's message. Reads run one after the other, in the order asked.
//
// Nothing else crosses between the threads: a read must not touch the interface thread's connection
// (DatabaseService::db()), its statements or any QObject, and what it hands back must be values that
// the interface thread alone uses from then on.
//
// DatabaseService owns the reader, and a second one for a read made beside the first's (read and
// readBeside), and closes them before its own connection: at the end of the program, when another
// file is chosen and when a test's database goes away. Closing stops a running
// read at its next step (it fails), fails the reads still waiting, closes the connection on the
// reader's thread and ends that thread. The next read opens the file chosen then.
//
// The file keeps a write-ahead log (journal_mode WAL): each read runs in one read transaction, so it
// sees the file as it stood when it began, from its first statement to its last, and a write's commit
// on the interface thread never waits for it. A change committed meanwhile is seen by the next read.
// On a file system without the log (the file stays on its rollback journal) a read's statement holds
// a shared lock that a commit waits for: a read of many rows therefore goes in slices of short
// statements (TableSlices, SliceBudget), each its own moment, so that a commit waits for one slice at
// most, and a read that finds a commit under way waits for it to end (BusyWait) rather than fail.
class DatabaseReader {
public:
    explicit DatabaseReader(QString path);
    ~DatabaseReader();
    DatabaseReader(const DatabaseReader&) = delete;
    DatabaseReader& operator=(const DatabaseReader&) = delete;

    // Runs the read on the reader of the program's database (opening the interface thread's
    // connection first when it is not open, which raises as DatabaseService::database does) and
    // answers what it returned.
    template <typename T> static QCoro::Task<T> read(std::function<T(SQLite::Database&)> work);
    // The same on the second reader (DatabaseService::sideReader), which runs beside the first.
    template <typename T> static QCoro::Task<T> readBeside(std::function<T(SQLite::Database&)> work);

    // Frees a value the interface thread is done with (the list a load replaced) on the reader's
    // thread, after the reads asked before: freeing 100,000 records takes longer than a frame. Freed
    // here when no reader is open. With giveBack, the memory freed then goes back to the system (the
    // allocator otherwise keeps it for this process): for a list let go for good rather than replaced.
    template <typename T> static void disposeOf(T value, bool giveBack = false);
    // Gives the memory this process freed back to the system, where the allocator allows it.
    static void giveBackFreedMemory();

    // What a read that ended reports: whether it failed, and why.
    using Outcome = DatabaseThread::Outcome;
    // Inside a read: a number that names the reader's connection, different for every connection any
    // reader opened in this process (a read-only connection's "PRAGMA data_version" only compares
    // within one connection). 0 outside a read.
    static quint64 connectionOfThisRead();
    // Inside a read: whether it runs in one read transaction (the file keeps a write-ahead log), so
    // that no write waits for any statement of it, however long. False outside a read.
    static bool readsOneSnapshot();

    // Starts the work on this reader's thread; the future ends when it has run (or failed). Waiting
    // for it (waitForFinished) only waits: the work never runs on the waiting thread.
    QFuture<Outcome> start(std::function<void(SQLite::Database&)> work);

private:
    Outcome runHere(const std::function<void(SQLite::Database&)>& work);
    void openHere();
    void closeHere();
    static int progress(void* reader);
    static int busy(void* reader, int tries);

    const QString _path;
    // Set by the interface thread when the reader closes; every statement of a read checks it.
    std::atomic<bool> _closing = false;
    // Touched on the reader's thread only.
    std::unique_ptr<SQLite::Database> _connection;
    std::unique_ptr<StatementCache> _statements;
    quint64 _connectionNumber = 0;
    // Whether each read runs in one read transaction (the file keeps a write-ahead log).
    bool _snapshots = false;
    // One thread that never expires, so that the connection is always used where it was opened.
    DatabaseThread _thread{DatabaseThread::Idle::keepsThread};
};

template <typename T> QCoro::Task<T> DatabaseReader::read(std::function<T(SQLite::Database&)> work) {
    return DatabaseThread::resultOf<T>(&DatabaseService::reader, std::move(work));
}

template <typename T> QCoro::Task<T> DatabaseReader::readBeside(std::function<T(SQLite::Database&)> work) {
    return DatabaseThread::resultOf<T>(&DatabaseService::sideReader, std::move(work));
}

template <typename T> void DatabaseReader::disposeOf(T value, bool giveBack) {
    DatabaseReader* reader = DatabaseService::instance().openReader();
    if (!reader) {
        return;
    }
    // The function is the value's only owner once it is handed over, so the value is freed where it
    // runs.
    std::function<void()> dispose = [held = std::make_shared<T>(std::move(value)), giveBack]() mutable {
        held.reset();
        if (giveBack) {
            giveBackFreedMemory();
        }
    };
    reader->_thread.post(std::move(dispose));
}
