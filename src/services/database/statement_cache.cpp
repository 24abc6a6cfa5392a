#include "services/database/statement_cache.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

struct StatementCache::Entry {
    Entry(SQLite::Database& db, const std::string& sql)
        : statement(db, sql) {}
    SQLite::Statement statement;
    bool inUse = false;
};

StatementCache::StatementCache(SQLite::Database& db)
    : _db(db) {}

StatementCache::~StatementCache() = default;

StatementCache::Lease::Lease(SQLite::Statement* statement, bool* inUse,
                             std::unique_ptr<SQLite::Statement> own)
    : _statement(statement)
    , _inUse(inUse)
    , _own(std::move(own)) {}

StatementCache::Lease::~Lease() {
    if (_own) {
        return;
    }
    // Never raises: a failed step leaves its error in the reset's answer, which is of no use here.
    _statement->tryReset();
    try {
        _statement->clearBindings();
    } catch (...) {
    }
    *_inUse = false;
}

StatementCache::Lease StatementCache::prepare(const std::string& sql) {
    auto found = _entries.find(sql);
    if (found == _entries.end()) {
        if (_entries.size() >= capacity) {
            // Texts built from changing parts could fill it without end; start again.
            std::erase_if(_entries, [](const auto& entry) { return !entry.second->inUse; });
        }
        found = _entries.emplace(sql, std::make_unique<Entry>(_db, sql)).first;
    }
    Entry& entry = *found->second;
    if (entry.inUse) {
        auto own = std::make_unique<SQLite::Statement>(_db, sql);
        SQLite::Statement* statement = own.get();
        return Lease(statement, nullptr, std::move(own));
    }
    entry.inUse = true;
    return Lease(&entry.statement, &entry.inUse, nullptr);
}

void StatementCache::clear() {
    _entries.clear();
}
