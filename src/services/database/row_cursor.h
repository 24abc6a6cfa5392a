#pragma once

#include "core/value_source.h"
#include "services/database/sql_rows.h"

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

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
    // The current row as a map.
    RowMap row() const;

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
    std::unique_ptr<SQLite::Statement> _statement;
    QHash<QString, int> _columns;
};
