#include "services/database/row_cursor.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

RowCursor::RowCursor(SQLite::Database& db, const QString& sql, const QVariantList& arguments)
    : _lease(StatementCache::prepare(db, sql))
    , _statement(_lease.statement())
    , _columns(_lease.columns()) {
    SqlRows::bindAll(_statement, arguments);
}

RowCursor::~RowCursor() = default;

bool RowCursor::next() {
    _position = 0;
    return _statement.executeStep();
}

int RowCursor::columnOf(const QString& key) const {
    // Only a literal's text has a fixed address; any other text may be freed and its address reused.
    const bool literal = !key.data_ptr().isMutable();
    if (literal && _position < _sequence.size() && _sequence[_position].first == key.constData()) {
        return _sequence[_position++].second;
    }
    const auto found = _columns.constFind(key);
    const int column = found == _columns.cend() ? -1 : found.value();
    if (literal) {
        if (_position < _sequence.size()) {
            _sequence[_position] = {key.constData(), column};
        } else {
            _sequence.append({key.constData(), column});
        }
        ++_position;
    }
    return column;
}

QVariant RowCursor::value(const QString& key) const {
    const int column = columnOf(key);
    if (column < 0) {
        return {};
    }
    return SqlRows::value(_statement.getColumn(column));
}

bool RowCursor::contains(const QString& key) const {
    return _columns.contains(key);
}

RowMap RowCursor::row() const {
    return SqlRows::readRow(_statement);
}
