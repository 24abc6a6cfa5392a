#include "services/database/statement_cache.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <utility>

struct StatementCache::Entry {
    Entry(SQLite::Database& db, const QString& sql)
        : statement(db, sql.toStdString()) {}

    SQLite::Statement statement;
    QHash<QString, int> columns;
    bool columnsRead = false;
    bool lent = false;
};

namespace {
// The caches, each linked to the next: plain pointers, so that the list is still there whenever a
// cache is destroyed, at exit included.
StatementCache* firstStatementCache = nullptr;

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
    // Reset, so that the statement holds no lock and no row; the error of a failed step, which the
    // reset answers again, was raised already.
    _entry->statement.tryReset();
    try {
        _entry->statement.clearBindings();
    } catch (const std::exception&) {
        // Every value is bound afresh before the next use.
    }
    _entry->lent = false;
}

SQLite::Statement& StatementCache::Lease::statement() const {
    return _entry->statement;
}

const QHash<QString, int>& StatementCache::Lease::columns() const {
    if (!_entry->columnsRead) {
        const int count = _entry->statement.getColumnCount();
        _entry->columns.reserve(count);
        for (int i = 0; i < count; ++i) {
            _entry->columns.insert(QString::fromUtf8(_entry->statement.getColumnName(i)), i);
        }
        _entry->columnsRead = true;
    }
    return _entry->columns;
}
