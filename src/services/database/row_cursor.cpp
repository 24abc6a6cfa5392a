#include "services/database/row_cursor.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

RowCursor::RowCursor(SQLite::Database& db, const QString& sql, const QVariantList& arguments)
    : _statement(std::make_unique<SQLite::Statement>(db, sql.toStdString())) {
    SqlRows::bindAll(*_statement, arguments);
    const int count = _statement->getColumnCount();
    _columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        _columns.insert(QString::fromUtf8(_statement->getColumnName(i)), i);
    }
}

RowCursor::~RowCursor() = default;

bool RowCursor::next() {
    _position = 0;
    return _statement->executeStep();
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
    return SqlRows::value(_statement->getColumn(column));
}

bool RowCursor::contains(const QString& key) const {
    return _columns.contains(key);
}

RowMap RowCursor::row() const {
    return SqlRows::readRow(*_statement);
}
