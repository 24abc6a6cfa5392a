#pragma once

#include "core/shell/app_error.h"

#include <exception>
#include <string>

namespace SQLite {
class Database;
}

// A write failed and the database ended the whole transaction it ran in: SQLite rolls a transaction
// back by itself on a full disk, an I/O error, a lack of memory or an interrupted statement, and so
// does a trigger's RAISE(ROLLBACK). Everything written in it is gone, and a write made after it would
// be committed alone, statement by statement: the event it belonged to ends here, whole.
class TransactionLost : public AppError {
public:
    using AppError::AppError;
};

// One unit of writes that either all stay or all go. Alone it is a transaction; opened while another
// unit is open it is a savepoint inside it, so a store's own unit nests inside a caller's batch (an
// import row inside the import's batch, say) and rolling it back undoes only its own writes.
// Leaving the scope without commit() rolls the unit back, and the savepoint is always released, so
// an outermost unit never leaves the connection inside a transaction. (SQLiteCpp's own Savepoint
// leaves it open after a rollback.) The SAVEPOINT statements are kept prepared, named by depth.
//
// When the database has ended the transaction (TransactionLost), no unit starts inside it any more
// and none commits: each raises TransactionLost instead of beginning a transaction of its own.
class NestedTransaction {
public:
    // When an outermost unit takes the file for writing: at its first write, or at once, so that what
    // it reads before its writes is still so when it writes.
    enum class Lock { atFirstWrite, atOnce };

    explicit NestedTransaction(SQLite::Database& db, Lock lock = Lock::atFirstWrite);
    ~NestedTransaction();
    NestedTransaction(const NestedTransaction&) = delete;
    NestedTransaction& operator=(const NestedTransaction&) = delete;

    // Keeps the unit's writes (in the enclosing unit when there is one, in the file otherwise).
    void commit();
    // Undoes the unit's writes now.
    void rollback();

    // For a catch that goes on after a failed write inside a unit (one refused row of a batch, say):
    // raises TransactionLost with the failure's text when the failure ended the transaction of the
    // units open on the connection, so that nothing after it is written outside that transaction.
    // Does nothing when the transaction is still there, or when no unit is open on the connection.
    static void raiseIfLost(SQLite::Database& db, const std::exception& failure);

private:
    void run(const std::string& sql);
    // Whether the connection is outside any transaction.
    bool outsideTransaction() const;

    SQLite::Database& _db;
    std::string _name;
    // An outermost unit that took the file at once is a plain transaction, without a savepoint.
    bool _plainTransaction = false;
    bool _done = false;
};
