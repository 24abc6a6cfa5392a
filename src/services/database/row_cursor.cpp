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
    return _statement->executeStep();
}

QVariant RowCursor::value(const QString& key) const {
    const auto found = _columns.constFind(key);
    if (found == _columns.cend()) {
        return {};
    }
    return SqlRows::value(_statement->getColumn(found.value()));
}

bool RowCursor::contains(const QString& key) const {
    return _columns.contains(key);
}

RowMap RowCursor::row() const {
    return SqlRows::readRow(*_statement);
}
