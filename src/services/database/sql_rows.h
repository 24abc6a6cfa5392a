#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace SQLite {
class Database;
}
class PreparedStatement;

// A row as a map from column name to value: integers read as qlonglong, reals as double, texts as
// QString, NULL as an invalid QVariant.
using RowMap = QVariantMap;

// Small helpers that every local store uses. Every value is a bound argument; table and column names
// come from the program's own code and are checked and quoted all the same. Statements run on the
// shared connection are kept prepared between calls (StatementCache).
class SqlRows {
public:
    enum class Conflict { None, Replace, Ignore };

    // A row id as a value to bind.
    static QVariant id(qint64 value) { return QVariant::fromValue<qlonglong>(value); }
    static RowMap readRow(const PreparedStatement& statement);

    static QList<RowMap> query(SQLite::Database& db, const QString& sql, const QVariantList& arguments = {});
    static std::optional<RowMap> queryOne(SQLite::Database& db, const QString& sql,
                                          const QVariantList& arguments = {});
    // Every row of the query read into a record by Record::fromMap.
    template <typename Record>
    static QList<Record> queryRecords(SQLite::Database& db, const QString& sql,
                                      const QVariantList& arguments = {}) {
        QList<Record> records;
        for (const RowMap& row : query(db, sql, arguments)) {
            records.append(Record::fromMap(row));
        }
        return records;
    }
    // The first column of the first row as an integer; 0 when there is no row or the value is NULL.
    static qint64 scalar(SQLite::Database& db, const QString& sql, const QVariantList& arguments = {});
    // Runs one statement; answers the number of rows it changed.
    static int execute(SQLite::Database& db, const QString& sql, const QVariantList& arguments = {});

    // INSERT of the map's columns; answers the new row's id.
    static qint64 insert(SQLite::Database& db, const QString& table, const RowMap& values,
                         Conflict conflict = Conflict::None);
    // INSERT of many rows, the statement prepared once for each run of rows with the same columns;
    // answers the new rows' ids in order. A row the database refuses raises at once: run it inside
    // the caller's transaction so that the rows before it are undone too.
    static QList<qint64> insertAll(SQLite::Database& db, const QString& table, const QList<RowMap>& rows,
                                   Conflict conflict = Conflict::None);
    // UPDATE of the map's columns on the rows that the WHERE clause selects; answers the count.
    static int update(SQLite::Database& db, const QString& table, const RowMap& values, const QString& where,
                      const QVariantList& whereArguments = {});

    // A table or column name, checked to be a plain identifier and quoted. Raises AppError otherwise.
    static QString identifier(const QString& name);

private:
    static QString insertStatement(const QString& table, const QStringList& columns, Conflict conflict);
};
