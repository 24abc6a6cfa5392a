#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <utility>

class QLockFile;

namespace SQLite {
class Database;
}
class DatabaseReader;
class DatabaseWriter;
class StatementCache;

// The one SQLite database of the program ("vazurir.db" in the application-support folder). It is
// opened on first use and shared by every local store; all calls come from the interface thread.
class DatabaseService {
public:
    // How long a statement waits for a lock held by another connection before it fails as busy; one
    // of the connection below fails at once while a long write keeps the file (LongWriteHold).
    static constexpr int busyTimeoutMs = 5000;

    static DatabaseService& instance();

    // The open connection; the first access opens the file, creating it with the full schema when it
    // is new and adding missing tables on every open. Raises AppError, with a message that names the
    // file, when it cannot be opened: not a database, read-only, locked by another program for longer
    // than the busy wait, or in use by another running copy of the program (a lock file beside it,
    // "vazurir.db.lock", is held while the connection is open). The file is then left as it was, and
    // the next access tries again.
    SQLite::Database& database();
    bool isOpen() const { return static_cast<bool>(_db); }
    // The reader of long reads, on a thread and a read-only connection of its own (DatabaseReader),
    // made on first use for the file open now; the connection above is opened first when it is not.
    DatabaseReader& reader();
    // A second reader like the first, for a read made at the same time as the first's (a period's
    // order lines while the products are read).
    DatabaseReader& sideReader();
    // The reader when one is open, else nothing.
    DatabaseReader* openReader() const { return _reader.get(); }
    // The writer of long writes, on a thread and a connection of its own (DatabaseWriter), made on
    // first use for the file open now; the connection above is opened first when it is not.
    DatabaseWriter& writer();
    // Closes the writer and the readers (a write or read still running fails), then the connection,
    // dropping the statements kept for it; the next access opens the file again.
    void closeDatabase();

    // The file used: the application-support folder's "vazurir.db" unless a tool or test chose
    // another. Choosing another closes the open connection.
    QString databasePath() const;
    void setDatabasePath(const QString& path);
    static QString defaultDatabasePath();

    // Deletes every row of every table in one transaction. Only a table this file does not have is
    // skipped; any other failure undoes the whole wipe and is raised. Id counters are kept, so new
    // rows never reuse an old id.
    void clearAllData();
    // True when none of products, customers, suppliers, orders, purchases, employees and categories
    // holds a row. A table that cannot be counted counts as empty.
    bool isEmptyOfBusinessData();
    // True when any table of the shop's data (users, settings and held sales included) holds a row. A
    // table this file does not have holds none; one that exists but cannot be read raises.
    bool holdsShopRows();
    // Rows not yet sent to the account server plus queued deletions. A table this file does not have
    // holds none; a table that exists but cannot be counted raises, as a count that is too low would
    // let the wipe go ahead.
    int pendingSyncCount();
    // The same count on the given connection (the reader's, say).
    static int pendingSyncCountOn(SQLite::Database& db);
    // The same, table by table: the unsent rows of each table that is sent (a row deleted here whose
    // create went unanswered counts for its table), then the queued deletions under
    // "pending_deletes"; only tables with some, in the families' order. Raises as pendingSyncCount.
    static QList<std::pair<QString, qint64>> pendingSyncCountsOn(SQLite::Database& db);
    // What a wipe would lose that exists nowhere else: the unsent rows and queued deletions of
    // pendingSyncCount, and the held carts. Raises as pendingSyncCount does.
    int localWorkCount();

    // The open connection of the one instance, for the local stores.
    static SQLite::Database& db() { return instance().database(); }


private:
    DatabaseService();
    ~DatabaseService();
    static std::unique_ptr<QLockFile> lockBeside(const QString& path);
    static std::unique_ptr<SQLite::Database> open(const QString& path);
    bool hasTable(const QString& table) { return hasTableOn(database(), table); }
    static bool hasTableOn(SQLite::Database& db, const QString& table);
    // COUNT(*) of the table with the clause; 0 when the file has no such table.
    qint64 countOf(const QString& table, const QString& where = QString()) {
        return countOn(database(), table, where);
    }
    static qint64 countOn(SQLite::Database& db, const QString& table, const QString& where = QString());

    std::unique_ptr<QLockFile> _lock;
    std::unique_ptr<SQLite::Database> _db;
    std::unique_ptr<DatabaseReader> _reader;
    std::unique_ptr<DatabaseReader> _sideReader;
    std::unique_ptr<DatabaseWriter> _writer;
    // The prepared statements of _db, dropped before it closes.
    std::unique_ptr<StatementCache> _statements;
    QString _pathOverride;
};
