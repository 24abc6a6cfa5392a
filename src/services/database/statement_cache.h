#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <unordered_map>

namespace SQLite {
class Database;
}
class PreparedStatement;

// The prepared statements of one connection, kept by their SQL text so that a query run again skips
// parsing and planning. A statement is lent for one use and comes back reset with its values
// unbound. A text whose statement is already lent (the same query run while its rows are being
// walked) gets a statement of its own, dropped after use.
//
// The cache registers itself for its connection on the thread that makes it; the SqlRows helpers and
// RowCursor use it for that connection on that thread and prepare afresh on any other. It must be
// destroyed on that thread and before its connection closes, and no lease may outlive it.
class StatementCache {
    struct Entry;

public:
    explicit StatementCache(SQLite::Database& db);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // One use of a statement.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();

        PreparedStatement& statement() const;
        // The position of every result column by name, read again only when SQLite prepared the
        // statement anew (after a change of the schema, which may change what "*" stands for).
        const QHash<QString, int>& columns() const;

    private:
        friend class StatementCache;
        Lease(Entry* kept, std::unique_ptr<Entry> own);

        Entry* _entry = nullptr;
        std::unique_ptr<Entry> _own;
    };

    // A statement of the SQL on the connection, from the connection's cache when it has one.
    // Raises SQLite::Exception when the SQL cannot be prepared.
    static Lease prepare(SQLite::Database& db, const QString& sql);

    // How many statements are kept.
    qsizetype size() const { return static_cast<qsizetype>(_entries.size()); }

private:
    Lease lend(const QString& sql);

    SQLite::Database& _db;
    StatementCache* _next;
    std::unordered_map<QString, std::unique_ptr<Entry>> _entries;
};
