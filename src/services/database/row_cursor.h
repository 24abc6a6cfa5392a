#pragma once

#include "core/values/value_source.h"
#include "services/database/prepared_statement.h"
#include "services/database/sql_rows.h"
#include "services/database/statement_cache.h"

#include <QHash>
#include <QList>
#include <QVarLengthArray>
#include <functional>
#include <memory>
#include <vector>

namespace SQLite {
class Database;
}

// Walks the rows of one query and lets a record read the current row by column name, so that a long
// list is read straight into records without a map per row. Every value is a bound argument.
class RowCursor : public ValueSource {
public:
    RowCursor(SQLite::Database& db, const QString& sql, const QVariantList& arguments = {});
    ~RowCursor() override;

    // Moves to the next row; false when there is none.
    bool next();

    QVariant value(const QString& key) const override;
    bool contains(const QString& key) const override;
    // Read straight from the row. From the second row on, a text that repeats down its column (a
    // category, a unit) is made once and shared by the rows that hold it.
    Cell cell(const QString& key) const override;
    // The current row as a map.
    RowMap row() const;
    // The statement and the column of a key in it (-1 when the query has none), for a reader that
    // takes a value as it is stored.
    const PreparedStatement& statement() const { return _statement; }
    int column(const QString& key) const { return columnOf(key); }

    // Every row of the query, each read by the given reader.
    template <typename T>
    static QList<T> readAll(SQLite::Database& db, const QString& sql, const QVariantList& arguments,
                            const std::function<T(const ValueSource&)>& read) {
        RowCursor cursor(db, sql, arguments);
        QList<T> records;
        while (cursor.next()) {
            records.append(read(cursor));
        }
        return records;
    }

    // The first row read by the given reader; nothing when the query yields no row.
    template <typename T>
    static std::optional<T> readOne(SQLite::Database& db, const QString& sql, const QVariantList& arguments,
                                    const std::function<T(const ValueSource&)>& read) {
        RowCursor cursor(db, sql, arguments);
        if (!cursor.next()) {
            return std::nullopt;
        }
        return read(cursor);
    }

private:
    class RepeatedTexts;

    // The column of a key, -1 when the query has none.
    int columnOf(const QString& key) const;
    QString textAt(int column, const PreparedStatement::ColumnValue& value) const;

    StatementCache::Lease _lease;
    PreparedStatement& _statement;
    // Checked again on the first row: the first step may prepare the statement anew.
    const QHash<QString, int>* _columns;
    // A record reads the same keys in the same order on every row. For keys that are literals (their
    // text lives for the whole program) the column found for the n-th read of the first row is
    // remembered by the text's address, so later rows skip the lookup by name.
    mutable QVarLengthArray<std::pair<const QChar*, int>, 32> _sequence;
    mutable qsizetype _position = 0;
    qint64 _rowsRead = 0;
    // By column, made when the second row is read.
    mutable std::vector<RepeatedTexts> _repeats;
};
