#include "services/database/database_writer.h"

#include "services/database/busy_wait.h"
#include "services/database/commit_watch.h"
#include "services/database/database_reader.h"
#include "services/database/statement_cache.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace {
// How many steps of its program a statement of the writer takes between two looks at whether the
// writer is closing.
constexpr int writerStepsBetweenLooks = 1000;
} // namespace

DatabaseWriter::DatabaseWriter(QString path)
    : _path(std::move(path)) {}

DatabaseWriter::~DatabaseWriter() {
    _closing = true;
    _thread.waitForDone();
}

QFuture<DatabaseWriter::Outcome> DatabaseWriter::start(std::function<void(SQLite::Database&)> work) {
    return _thread.start([this, work = std::move(work)] { return runHere(work); });
}

DatabaseWriter::Outcome DatabaseWriter::runHere(const std::function<void(SQLite::Database&)>& work) {
    Outcome outcome;
    try {
        if (_closing) {
            throw AppError(QStringLiteral("the database was closed"));
        }
        // Used by this thread alone, so without the connection's own lock.
        SQLite::Database connection(_path.toStdString(), SQLite::OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                    DatabaseService::busyTimeoutMs);
        CommitWatch::watch(connection.getHandle());
        BusyWait::installForWriter(connection.getHandle(), DatabaseService::busyTimeoutMs);
        sqlite3_progress_handler(connection.getHandle(), writerStepsBetweenLooks, &DatabaseWriter::progress, this);
        connection.exec("PRAGMA foreign_keys = ON");
        connection.exec("PRAGMA recursive_triggers = ON");
        // A long write changes many pages: a larger cache than a connection's usual 2 MB writes each to
        // the log fewer times over.
        connection.exec("PRAGMA cache_size = -65536");
        // Statements first when it ends: a connection with statements left open cannot close.
        const StatementCache statements(connection);
        work(connection);
    } catch (const std::exception& error) {
        outcome.failed = true;
        outcome.error = AppError::messageOf(error);
    } catch (...) {
        outcome.failed = true;
        outcome.error = QStringLiteral("the write failed");
    }
    // What the write took (its rows on their way, the connection's cache) goes back to the system,
    // not kept by the allocator for this thread.
    DatabaseReader::giveBackFreedMemory();
    return outcome;
}

int DatabaseWriter::progress(void* writer) {
    return static_cast<DatabaseWriter*>(writer)->_closing ? 1 : 0;
}
