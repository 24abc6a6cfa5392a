#pragma once

#include <memory>
#include <string>
#include <unordered_map>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// The statements of one connection kept prepared between calls, so that a store that runs the same
// SQL again and again (a row per import line, a lookup per scan) does not parse it every time. The
// cache belongs to the connection and must be cleared before the connection closes.
class StatementCache {
public:
    explicit StatementCache(SQLite::Database& db);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The use of one statement: reset and unbound when it ends, so it never holds the database.
    // A statement already in use (the same SQL run again from inside its own use) is lent as a new
    // statement of its own.
    class Lease {
    public:
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SQLite::Statement& operator*() const { return *_statement; }
        SQLite::Statement* operator->() const { return _statement; }

    private:
        friend class StatementCache;
        Lease(SQLite::Statement* statement, bool* inUse, std::unique_ptr<SQLite::Statement> own);

        SQLite::Statement* _statement;
        bool* _inUse;
        std::unique_ptr<SQLite::Statement> _own;
    };

    Lease prepare(const std::string& sql);
    // Finalizes every statement.
    void clear();

private:
    struct Entry;
    static constexpr std::size_t capacity = 256;

    SQLite::Database& _db;
    std::unordered_map<std::string, std::unique_ptr<Entry>> _entries;
};
