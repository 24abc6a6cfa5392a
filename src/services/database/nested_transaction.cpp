#include "services/database/nested_transaction.h"

#include <SQLiteCpp/Database.h>

NestedTransaction::NestedTransaction(SQLite::Database& db)
    : _db(db)
    , _name(nextName())
    , _savepoint(db, _name) {}

NestedTransaction::~NestedTransaction() {
    if (_done) {
        return;
    }
    try {
        rollback();
    } catch (...) {
        // A destructor cannot report; the enclosing unit (or the next statement) sees the state.
    }
}

void NestedTransaction::commit() {
    _savepoint.release();
    _done = true;
}

void NestedTransaction::rollback() {
    _done = true;
    _savepoint.rollback();
    // ROLLBACK TO keeps the savepoint on the stack; without RELEASE an outermost unit would leave
    // the connection inside a transaction that nothing ever ends.
    _db.exec("RELEASE SAVEPOINT " + _name);
}

std::string NestedTransaction::nextName() {
    // Names only need to be distinct among the units open at one time; a counter keeps them apart.
    static unsigned long long counter = 0;
    return "unit_" + std::to_string(++counter);
}
