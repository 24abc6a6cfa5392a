#include "services/database/statement_cache.h"

#include "services/database/prepared_statement.h"

#include <SQLiteCpp/Database.h>
#include <utility>

struct StatementCache::Entry {
    Entry(SQLite::Database& db, const QString& sql)
        : statement(db, sql) {}

    PreparedStatement statement;
    QHash<QString, int> columns;
    // The statement's count of preparations when the columns were read; -1 before.
    int columnsReadAt = -1;
    bool lent = false;
};

namespace {
// The caches made on this thread, each linked to the next: plain pointers, so that the list is still
// there whenever a cache is destroyed, at exit included. One list per thread: a connection and its
// cache belong to the thread that uses them, and a read on another thread (the database reader's)
// never walks, or changes, the interface thread's list.
thread_local StatementCache* firstStatementCache = nullptr;

// Texts are the program's own, so they are few; texts built at run time (a list of columns, say)
// could still add up, and past this many every statement not in use is dropped.
constexpr qsizetype keptStatementLimit = 256;
} // namespace

StatementCache::StatementCache(SQLite::Database& db)
    : _db(db)
    , _next(firstStatementCache) {
    firstStatementCache = this;
}

StatementCache::~StatementCache() {
    for (StatementCache** link = &firstStatementCache; *link; link = &(*link)->_next) {
        if (*link == this) {
            *link = _next;
            break;
        }
    }
}

StatementCache::Lease StatementCache::prepare(SQLite::Database& db, const QString& sql) {
    for (StatementCache* cache = firstStatementCache; cache; cache = cache->_next) {
        if (&cache->_db == &db) {
            return cache->lend(sql);
        }
    }
    return Lease(nullptr, std::make_unique<Entry>(db, sql));
}

StatementCache::Lease StatementCache::lend(const QString& sql) {
    const auto found = _entries.find(sql);
    if (found != _entries.end()) {
        Entry* entry = found->second.get();
        if (entry->lent) {
            return Lease(nullptr, std::make_unique<Entry>(_db, sql));
        }
        entry->lent = true;
        return Lease(entry, nullptr);
    }
    // Prepared before anything is dropped or kept: a text that does not prepare is never kept.
    auto entry = std::make_unique<Entry>(_db, sql);
    if (size() >= keptStatementLimit) {
        std::erase_if(_entries, [](const auto& kept) { return !kept.second->lent; });
    }
    entry->lent = true;
    Entry* lent = entry.get();
    _entries.emplace(sql, std::move(entry));
    return Lease(lent, nullptr);
}

StatementCache::Lease::Lease(Entry* kept, std::unique_ptr<Entry> own)
    : _entry(kept ? kept : own.get())
    , _own(std::move(own)) {}

StatementCache::Lease::Lease(Lease&& other) noexcept
    : _entry(std::exchange(other._entry, nullptr))
    , _own(std::move(other._own)) {}

StatementCache::Lease::~Lease() {
    if (!_entry || _own) {
        return; // moved from, or a statement of its own, finalized with it
    }
    // Reset, so that the statement holds no lock and no row, and no value is left for the next use.
    _entry->statement.reset();
    _entry->statement.clearBindings();
    _entry->lent = false;
}

PreparedStatement& StatementCache::Lease::statement() const {
    return _entry->statement;
}

const QHash<QString, int>& StatementCache::Lease::columns() const {
    const PreparedStatement& statement = _entry->statement;
    const int preparations = statement.reprepareCount();
    if (_entry->columnsReadAt != preparations) {
        _entry->columns.clear();
        const int count = statement.columnCount();
        _entry->columns.reserve(count);
        for (int i = 0; i < count; ++i) {
            _entry->columns.insert(statement.columnName(i), i);
        }
        _entry->columnsReadAt = preparations;
    }
    return _entry->columns;
}
