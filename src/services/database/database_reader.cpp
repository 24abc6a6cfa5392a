#include "services/database/database_reader.h"

#include "services/database/busy_wait.h"
#include "services/database/statement_cache.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {
// How many steps of its program a statement of the reader takes between two looks at whether the
// reader is closing: often enough to stop within a fraction of a millisecond, seldom enough to cost
// nothing.
constexpr int stepsBetweenLooks = 1000;
// How long a read waits for the writes that keep the file: it gets in between two of them, so only a
// write that holds the file this long (or a stream of them without a gap) fails it.
constexpr int readerBusyLimitMs = 60000;

std::atomic<quint64> readerConnectionsOpened{0};
// The number of the connection whose read runs on this thread.
thread_local quint64 readingConnection = 0;
// Whether the read on this thread runs in one read transaction.
thread_local bool readingSnapshot = false;
} // namespace

quint64 DatabaseReader::connectionOfThisRead() {
    return readingConnection;
}

bool DatabaseReader::readsOneSnapshot() {
    return readingSnapshot;
}

DatabaseReader::DatabaseReader(QString path)
    : _path(std::move(path)) {}

DatabaseReader::~DatabaseReader() {
    _closing = true;
    // Queued after every read still waiting (each fails at once now), so the connection closes on
    // the thread that opened it, last.
    _thread.post([this] { closeHere(); });
    _thread.waitForDone();
}

QFuture<DatabaseReader::Outcome> DatabaseReader::start(std::function<void(SQLite::Database&)> work) {
    return _thread.start([this, work = std::move(work)] { return runHere(work); });
}

DatabaseReader::Outcome DatabaseReader::runHere(const std::function<void(SQLite::Database&)>& work) {
    Outcome outcome;
    try {
        if (_closing) {
            throw AppError(QStringLiteral("the database was closed"));
        }
        if (!_connection) {
            openHere();
        }
        readingConnection = _connectionNumber;
        if (_snapshots) {
            // One read transaction for the whole read: every statement of it sees the file as it
            // stood at its first, and no write waits for it.
            _connection->exec("BEGIN");
            readingSnapshot = true;
            work(*_connection);
            readingSnapshot = false;
            _connection->exec("COMMIT");
        } else {
            work(*_connection);
        }
        readingConnection = 0;
    } catch (const std::exception& error) {
        outcome.failed = true;
        outcome.error = AppError::messageOf(error);
    } catch (...) {
        outcome.failed = true;
        outcome.error = QStringLiteral("the read failed");
    }
    readingConnection = 0;
    readingSnapshot = false;
    if (outcome.failed) {
        // Whatever went wrong, the next read starts from a connection opened afresh.
        closeHere();
    }
    return outcome;
}

void DatabaseReader::openHere() {
    try {
        // Used by this thread alone (closing looks in through the progress handler, never through the
        // connection), so without the connection's own lock.
        auto connection = std::make_unique<SQLite::Database>(
            _path.toStdString(), SQLite::OPEN_READONLY | SQLITE_OPEN_NOMUTEX, DatabaseService::busyTimeoutMs);
        sqlite3_progress_handler(connection->getHandle(), stepsBetweenLooks, &DatabaseReader::progress, this);
        sqlite3_busy_handler(connection->getHandle(), &DatabaseReader::busy, this);
        _snapshots = connection->execAndGet("PRAGMA journal_mode").getString() == "wal";
        _statements = std::make_unique<StatementCache>(*connection);
        _connection = std::move(connection);
        _connectionNumber = ++readerConnectionsOpened;
    } catch (const std::exception& error) {
        _statements.reset();
        throw AppError(
            QStringLiteral("Cannot read the database %1: %2").arg(_path, AppError::messageOf(error)));
    }
}

void DatabaseReader::closeHere() {
    // Statements first: a connection with statements left open cannot close.
    _statements.reset();
    _connection.reset();
}

int DatabaseReader::progress(void* reader) {
    return static_cast<DatabaseReader*>(reader)->_closing ? 1 : 0;
}

int DatabaseReader::busy(void* reader, int tries) {
    if (static_cast<DatabaseReader*>(reader)->_closing) {
        return 0;
    }
    return BusyWait::readerRetries(tries, readerBusyLimitMs) ? 1 : 0;
}

void DatabaseReader::giveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
