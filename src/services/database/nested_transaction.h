#pragma once

#include <string>

namespace SQLite {
class Database;
}

// One unit of writes that either all stay or all go. Alone it is a transaction; opened while another
// unit is open it is a savepoint inside it, so a store's own unit nests inside a caller's batch (an
// import row inside the import's batch, say) and rolling it back undoes only its own writes.
// Leaving the scope without commit() rolls the unit back, and the savepoint is always released, so
// an outermost unit never leaves the connection inside a transaction. (SQLiteCpp's own Savepoint
// leaves it open after a rollback.) The SAVEPOINT statements are kept prepared, named by depth.
class NestedTransaction {
public:
    explicit NestedTransaction(SQLite::Database& db);
    ~NestedTransaction();
    NestedTransaction(const NestedTransaction&) = delete;
    NestedTransaction& operator=(const NestedTransaction&) = delete;

    // Keeps the unit's writes (in the enclosing unit when there is one, in the file otherwise).
    void commit();
    // Undoes the unit's writes now.
    void rollback();

private:
    void run(const std::string& sql);

    SQLite::Database& _db;
    std::string _name;
    bool _done = false;
};
