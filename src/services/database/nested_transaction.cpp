#include "services/database/nested_transaction.h"

#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/prepared_statement.h"
#include "services/database/statement_cache.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <unordered_map>

namespace {
// Units open on each connection: a unit's name only has to differ from those of the units around it.
std::unordered_map<const SQLite::Database*, int>& openUnits() {
    static std::unordered_map<const SQLite::Database*, int> units;
    return units;
}
} // namespace

NestedTransaction::NestedTransaction(SQLite::Database& db)
    : _db(db) {
    const int depth = ++openUnits()[&db];
    _name = "unit_" + std::to_string(depth);
    try {
        run("SAVEPOINT " + _name);
    } catch (...) {
        if (--openUnits()[&db] == 0) {
            openUnits().erase(&db);
        }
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
    if (--openUnits()[&_db] == 0) {
        openUnits().erase(&_db);
    }
}

void NestedTransaction::commit() {
    run("RELEASE SAVEPOINT " + _name);
    _done = true;
}

void NestedTransaction::rollback() {
    _done = true;
    run("ROLLBACK TO SAVEPOINT " + _name);
    // ROLLBACK TO keeps the savepoint open; without RELEASE an outermost unit would leave the
    // connection inside a transaction that nothing ever ends.
    run("RELEASE SAVEPOINT " + _name);
}

void NestedTransaction::run(const std::string& sql) {
    const StatementCache::Lease lease = StatementCache::prepare(_db, QString::fromStdString(sql));
    lease.statement().exec();
}
