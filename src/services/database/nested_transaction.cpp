#include "services/database/nested_transaction.h"

#include "services/database/database_service.h"
#include "services/database/prepared_statement.h"
#include "services/database/statement_cache.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <unordered_map>

namespace {
// Units open on each connection: a unit's name only has to differ from those of the units around it.
std::unordered_map<const SQLite::Database*, int>& openUnits() {
    static std::unordered_map<const SQLite::Database*, int> units;
    return units;
}

void closeUnit(const SQLite::Database& db) {
    if (--openUnits()[&db] == 0) {
        openUnits().erase(&db);
    }
}

// What a unit that starts or commits after the database ended its transaction says.
QString lostBeforeText() {
    return QStringLiteral("the database had ended the transaction; nothing written in it was kept");
}
} // namespace

NestedTransaction::NestedTransaction(SQLite::Database& db, Lock lock)
    : _db(db) {
    const int depth = ++openUnits()[&db];
    _name = "unit_" + std::to_string(depth);
    try {
        if (depth > 1 && outsideTransaction()) {
            // A savepoint here would begin a transaction of its own and commit at its release, apart
            // from the units around it.
            throw TransactionLost(lostBeforeText());
        }
        if (lock == Lock::atOnce && outsideTransaction()) {
            run("BEGIN IMMEDIATE");
            _plainTransaction = true;
        } else {
            run("SAVEPOINT " + _name);
        }
    } catch (...) {
        closeUnit(db);
        throw;
    }
}

NestedTransaction::~NestedTransaction() {
    if (!_done) {
        try {
            rollback();
        } catch (const std::exception& error) {
            // A destructor cannot raise: the failure is logged, and the enclosing unit (or the next
            // statement) sees the state.
            qWarning().noquote() << QStringLiteral("Savepoint %1 not rolled back: %2")
                                        .arg(QString::fromStdString(_name), AppError::messageOf(error));
        } catch (...) {
            qWarning().noquote() << QStringLiteral("Savepoint %1 not rolled back: unknown failure")
                                        .arg(QString::fromStdString(_name));
        }
    }
    closeUnit(_db);
}

void NestedTransaction::commit() {
    if (outsideTransaction()) {
        _done = true;
        throw TransactionLost(lostBeforeText());
    }
    run(_plainTransaction ? std::string("COMMIT") : "RELEASE SAVEPOINT " + _name);
    _done = true;
}

void NestedTransaction::rollback() {
    _done = true;
    if (outsideTransaction()) {
        return; // the database ended the transaction and undid everything in it already
    }
    if (_plainTransaction) {
        run("ROLLBACK");
        return;
    }
    run("ROLLBACK TO SAVEPOINT " + _name);
    // ROLLBACK TO keeps the savepoint open; without RELEASE an outermost unit would leave the
    // connection inside a transaction that nothing ever ends.
    run("RELEASE SAVEPOINT " + _name);
}

void NestedTransaction::raiseIfLost(SQLite::Database& db, const std::exception& failure) {
    if (openUnits().count(&db) != 0 && sqlite3_get_autocommit(db.getHandle()) != 0) {
        throw TransactionLost(AppError::messageOf(failure));
    }
}

void NestedTransaction::run(const std::string& sql) {
    const StatementCache::Lease lease = StatementCache::prepare(_db, QString::fromStdString(sql));
    lease.statement().exec();
}

bool NestedTransaction::outsideTransaction() const {
    return sqlite3_get_autocommit(_db.getHandle()) != 0;
}
