#pragma once

#include <QString>
#include <memory>

namespace SQLite {
class Database;
}
class StatementCache;

// The one SQLite database of the program ("vazurir.db" in the application-support folder). It is
// opened on first use and shared by every local store; all calls come from the interface thread.
class DatabaseService {
public:
    static DatabaseService& instance();

    // The open connection; the first access opens the file, creating it with the full schema when it
    // is new and adding missing tables on every open. Raises AppError when the file cannot be opened
    // (the file is then left as it was, and the next access tries again).
    SQLite::Database& database();
    bool isOpen() const { return static_cast<bool>(_db); }
    // Closes the connection, dropping the statements kept for it; the next access opens the file
    // again.
    void closeDatabase();

    // The file used: the application-support folder's "vazurir.db" unless a tool or test chose
    // another. Choosing another closes the open connection.
    QString databasePath() const;
    void setDatabasePath(const QString& path);
    static QString defaultDatabasePath();

    // Deletes every row of every table in one transaction; a table that fails (missing, say) is
    // skipped. Id counters are kept, so new rows never reuse an old id.
    void clearAllData();
    // True when none of products, customers, suppliers, orders, purchases, employees and categories
    // holds a row. A table that cannot be counted counts as empty.
    bool isEmptyOfBusinessData();
    // Rows not yet sent to the account server plus queued deletions. A table that cannot be counted
    // is skipped.
    int pendingSyncCount();

    // The open connection of the one instance, for the local stores.
    static SQLite::Database& db() { return instance().database(); }

private:
    DatabaseService();
    ~DatabaseService();
    std::unique_ptr<SQLite::Database> open(const QString& path) const;

    std::unique_ptr<SQLite::Database> _db;
    // The prepared statements of _db, dropped before it closes.
    std::unique_ptr<StatementCache> _statements;
    QString _pathOverride;
};
