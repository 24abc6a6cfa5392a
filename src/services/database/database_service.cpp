#include "services/database/database_service.h"

#include "core/security/private_files.h"
#include "core/shell/app_error.h"
#include "services/database/busy_wait.h"
#include "services/database/commit_signal.h"
#include "services/database/commit_watch.h"
#include "services/database/database_reader.h"
#include "services/database/database_schema.h"
#include "services/database/database_writer.h"
#include "services/database/family_tables.h"
#include "services/database/long_write_hold.h"
#include "services/database/sql_rows.h"
#include "services/database/statement_cache.h"
#include "services/idempotency_key.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

namespace {
// Why a file cannot be used, in words for the shopkeeper, from the failure of the open.
QString openFailure(const QString& path, const std::exception& error) {
    const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&error);
    const int code = sqlite ? sqlite->getErrorCode() : -1;
    if (code == SQLITE_READONLY) {
        return QStringLiteral(
                   "The database %1 cannot be written (%2). Vazurir needs to write to it: check the "
                   "permissions of the file and of its folder.")
            .arg(path, AppError::messageOf(error));
    }
    if (code == SQLITE_CANTOPEN) {
        return QStringLiteral("Cannot open the database %1: %2. Check the permissions of the file and of its "
                              "folder.")
            .arg(path, AppError::messageOf(error));
    }
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        return QStringLiteral("The database %1 stayed locked by another program for %2 seconds. Close the "
                              "program that uses it and start Vazurir again.")
            .arg(path)
            .arg(DatabaseService::busyTimeoutMs / 1000);
    }
    return QStringLiteral("Cannot open the database %1: %2").arg(path, AppError::messageOf(error));
}
} // namespace

DatabaseService::DatabaseService() {
    // A statement refused while a long write keeps the file says why, wherever its failure is shown.
    AppError::setRewording(&LongWriteHold::reasonOf);
}

DatabaseService::~DatabaseService() {
    closeDatabase();
}

DatabaseService& DatabaseService::instance() {
    static DatabaseService service;
    return service;
}

QString DatabaseService::defaultDatabasePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("vazurir.db"));
}

QString DatabaseService::databasePath() const {
    return _pathOverride.isEmpty() ? defaultDatabasePath() : _pathOverride;
}

void DatabaseService::setDatabasePath(const QString& path) {
    closeDatabase();
    _pathOverride = path;
}

SQLite::Database& DatabaseService::database() {
    if (!_db) {
        const QString path = databasePath();
        std::unique_ptr<QLockFile> lock = lockBeside(path);
        _db = open(path);
        _statements = std::make_unique<StatementCache>(*_db);
        _lock = std::move(lock);
    }
    return *_db;
}

DatabaseReader& DatabaseService::reader() {
    // The file as the program opens it (made, its schema complete, this copy's lock held) before
    // anything reads it.
    database();
    if (!_reader) {
        _reader = std::make_unique<DatabaseReader>(databasePath());
    }
    return *_reader;
}

DatabaseReader& DatabaseService::sideReader() {
    database();
    if (!_sideReader) {
        _sideReader = std::make_unique<DatabaseReader>(databasePath());
    }
    return *_sideReader;
}

DatabaseWriter& DatabaseService::writer() {
    database();
    if (!_writer) {
        _writer = std::make_unique<DatabaseWriter>(databasePath());
    }
    return *_writer;
}

void DatabaseService::closeDatabase() {
    // A long write ends first, its transaction undone.
    _writer.reset();
    // Then the readers: they read the same file, and a later read must open the file chosen then.
    _sideReader.reset();
    _reader.reset();
    // Statements next: a connection with statements left open cannot close.
    _statements.reset();
    _db.reset();
    _lock.reset();
}

std::unique_ptr<QLockFile> DatabaseService::lockBeside(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        throw AppError(
            QStringLiteral("Cannot open the database %1: cannot create the folder %2").arg(path, folder));
    }
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // Held for as long as the program runs: only a lock whose process has ended is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        PrivateFiles::keepFilePrivate(lock->fileName());
        return lock;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString hostname;
        QString application;
        lock->getLockInfo(&pid, &hostname, &application);
        throw AppError(
            QStringLiteral("Vazurir is already running on the database %1 (process %2). Only one "
                           "copy may use a database at a time: switch to the open window, or close "
                           "it and start again.")
                .arg(path)
                .arg(pid));
    }
    throw AppError(
        QStringLiteral("Cannot open the database %1: cannot write the lock file %2 beside it. Check "
                       "the permissions of the folder.")
            .arg(path, lock->fileName()));
}

std::unique_ptr<SQLite::Database> DatabaseService::open(const QString& path) {
    // The file and its companions are the user's alone: those an earlier build left readable to
    // everyone, and the file made now. SQLite gives the logs it makes later (-wal, -shm, -journal)
    // the file's own permissions.
    for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
        PrivateFiles::keepFilePrivate(path + QLatin1String(companion));
    }
    try {
        // The busy wait first, so that no statement of the open fails on a brief lock by another process.
        auto db = std::make_unique<SQLite::Database>(
            path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, busyTimeoutMs);
        CommitWatch::watch(db->getHandle());
        PrivateFiles::keepFilePrivate(path);
        // A file the system does not let us write opens read-only: refuse it now rather than at the
        // first sale.
        if (sqlite3_db_readonly(db->getHandle(), "main") == 1) {
            throw SQLite::Exception("the file is read-only", SQLITE_READONLY);
        }
        // The same limit, tried again in short steps: a sale waits for a report's slice, not longer;
        // and not at all while a restore rebuilds the tables on the writer's connection.
        BusyWait::installForInterface(db->getHandle(), busyTimeoutMs);
        // Configure, on every open.
        db->exec("PRAGMA foreign_keys = ON");
        // Write-ahead log: a sale's commit never waits for a report's read, and a read sees one
        // state of the file from its start to its end whatever is committed meanwhile. A file system
        // that cannot keep the log's shared memory (some network shares) stays on the rollback
        // journal, which the reader's slices are made for.
        db->exec("PRAGMA journal_mode = WAL");
        // An order replaced on a conflict (a pull's insert or replace) takes its report lines with it:
        // the delete trigger of the orders runs for the row the replace removes.
        db->exec("PRAGMA recursive_triggers = ON");

        // A new file gets the full schema; a file of a later version is only stamped back. The stamp
        // is written on every open, which also proves that the file and its folder can be written and
        // that no other program keeps the file locked.
        SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::EXCLUSIVE);
        if (db->execAndGet("PRAGMA user_version").getInt() == 0) {
            DatabaseSchema::createTables(*db);
        }
        db->exec("PRAGMA user_version = " + std::to_string(DatabaseSchema::version));
        transaction.commit();
        DatabaseSchema::createAdditiveTables(*db);
        // From here on, every commit is a change of the shop's data: the open's own are not told.
        CommitSignal::watch(db->getHandle());
        return db;
    } catch (const AppError&) {
        throw;
    } catch (const std::exception& error) {
        throw AppError(openFailure(path, error));
    }
}

bool DatabaseService::hasTableOn(SQLite::Database& db, const QString& table) {
    return SqlRows::scalar(
               db,
               QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
               {table}) > 0;
}

void DatabaseService::clearAllData() {
    SQLite::Database& db = database();
    SQLite::Transaction transaction(db);
    for (const QString& table : DatabaseSchema::allTables()) {
        try {
            db.exec(("DELETE FROM " + SqlRows::identifier(table)).toStdString());
        } catch (const std::exception&) {
            // A table that does not exist in this file has nothing to delete. Any other failure is
            // raised, and the transaction undoes the deletions before it.
            if (hasTable(table)) {
                throw;
            }
        }
    }
    transaction.commit();
}

bool DatabaseService::isEmptyOfBusinessData() {
    SQLite::Database& db = database();
    for (const QString& table : FamilyTables::businessTables()) {
        try {
            if (SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) AS c FROM ") + table) > 0) {
                return false;
            }
        } catch (const std::exception& error) {
            // A table that cannot be counted counts as empty.
            qWarning().noquote() << QStringLiteral("Rows of %1 not counted (taken as none): %2")
                                        .arg(table, AppError::messageOf(error));
        }
    }
    return true;
}

qint64 DatabaseService::countOn(SQLite::Database& db, const QString& table, const QString& where) {
    try {
        return SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) AS c FROM ") + SqlRows::identifier(table) + where);
    } catch (const std::exception&) {
        // A table this file does not have holds nothing; one that exists and cannot be counted raises.
        if (hasTableOn(db, table)) {
            throw;
        }
        return 0;
    }
}

bool DatabaseService::holdsShopRows() {
    for (const QString& table : DatabaseSchema::allTables()) {
        // The keys of creates and the products as the server holds them are the program's own
        // bookkeeping beside the rows, not rows of a shop.
        if (table != QLatin1String("request_keys") && table != QLatin1String("product_sale_bases") &&
            countOf(table) > 0) {
            return true;
        }
    }
    return false;
}

int DatabaseService::pendingSyncCount() {
    return pendingSyncCountOn(database());
}

int DatabaseService::pendingSyncCountOn(SQLite::Database& db) {
    qint64 total = 0;
    for (const auto& [table, count] : pendingSyncCountsOn(db)) {
        total += count;
    }
    return static_cast<int>(total);
}

QList<std::pair<QString, qint64>> DatabaseService::pendingSyncCountsOn(SQLite::Database& db) {
    QList<std::pair<QString, qint64>> counts;
    QStringList present;
    for (const QString& table : FamilyTables::sentTables()) {
        counts.append({table, countOn(db, table, QStringLiteral(" WHERE isSynced = 0"))});
        if (hasTableOn(db, table)) {
            present.append(table);
        }
    }
    // A row deleted here whose create went without an answer waits for its deletion there.
    const QHash<QString, qint64> unanswered = IdempotencyKey::countUnansweredOfDeleted(db, present);
    for (auto& [table, count] : counts) {
        count += unanswered.value(table);
    }
    counts.append({QStringLiteral("pending_deletes"), countOn(db, QStringLiteral("pending_deletes"))});
    counts.removeIf([](const std::pair<QString, qint64>& table) { return table.second == 0; });
    return counts;
}

int DatabaseService::localWorkCount() {
    const qint64 total = pendingSyncCount() + countOf(QStringLiteral("held_carts"));
    return static_cast<int>(total);
}
