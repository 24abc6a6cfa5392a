/*
 * Runs SQL with bound arguments and turns the outcome into rows, one number or a count of changes.
 * query, queryOne, scalar and execute hand withStatement a small lambda, and it leases the
 * statement, binds the arguments and runs the lambda. insert and update only build text and pass
 * it to execute, while insertAll holds its own lease across rows. The table and column names of
 * the built statements go through identifier, and values are left as "?".
 */
#include "services/database/sql_rows.h"

#include "core/shell/app_error.h"
#include "services/database/prepared_statement.h"
#include "services/database/statement_cache.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

RowMap SqlRows::readRow(const PreparedStatement& statement) {
    RowMap row;
    const int count = statement.columnCount();
    for (int i = 0; i < count; ++i) {
        // insert replaces an equal key, so of two result columns with the same name the later one
        // wins; a join that selects two "id" columns needs an AS for one of them.
        row.insert(statement.columnName(i), statement.value(i));
    }
    return row;
}

namespace {
// Adds the name in double quotes, after checking that it is a plain identifier: a letter or "_"
// first, then letters, digits and "_" (ASCII only).
void appendSqlIdentifier(QString& sql, const QString& name) {
    // An empty name starts as not plain and goes straight to the throw. "x2" passes, "2x" fails at
    // i = 0, and a quote never passes, so the name needs no escaping below.
    bool plain = !name.isEmpty();
    for (qsizetype i = 0; plain && i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        plain = letter || (i > 0 && c >= u'0' && c <= u'9');
    }
    if (!plain) {
        throw AppError(QStringLiteral("Not a valid table or column name: ") + name);
    }
    sql.append(QLatin1Char('"'));
    sql.append(name);
    sql.append(QLatin1Char('"'));
}

// Runs the work on the statement of the SQL, bound to the arguments: a kept statement of a
// connection that has a cache, or one prepared for this call on any other connection.
template <typename Work>
auto withStatement(SQLite::Database& db, const QString& sql, const QVariantList& arguments, Work&& work) {
    // The lease lives until work has returned, and its end resets the statement or drops it, so
    // work must return copies and nothing that points into the statement.
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    PreparedStatement& statement = lease.statement();
    statement.bindAll(arguments);
    return work(statement);
}
} // namespace

QList<RowMap> SqlRows::query(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    return withStatement(db, sql, arguments, [](PreparedStatement& statement) {
        QList<RowMap> rows;
        while (statement.step()) {
            rows.append(readRow(statement));
        }
        return rows;
    });
}

std::optional<RowMap> SqlRows::queryOne(SQLite::Database& db, const QString& sql,
                                        const QVariantList& arguments) {
    return withStatement(db, sql, arguments, [](PreparedStatement& statement) -> std::optional<RowMap> {
        if (!statement.step()) {
            return std::nullopt;
        }
        return readRow(statement);
    });
}

qint64 SqlRows::scalar(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    return withStatement(db, sql, arguments, [](PreparedStatement& statement) -> qint64 {
        // The step comes first because a column has a type only on a current row. SUM over no rows
        // gives one row holding NULL, which also ends as 0.
        if (!statement.step() || statement.type(0) == SQLITE_NULL) {
            return 0;
        }
        return statement.integer(0);
    });
}

int SqlRows::execute(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    return withStatement(db, sql, arguments, [](PreparedStatement& statement) { return statement.exec(); });
}

QString SqlRows::insertStatement(const QString& table, const QStringList& columns, Conflict conflict) {
    QString verb = QStringLiteral("INSERT");
    if (conflict == Conflict::Replace) {
        verb = QStringLiteral("INSERT OR REPLACE");
    } else if (conflict == Conflict::Ignore) {
        verb = QStringLiteral("INSERT OR IGNORE");
    }
    // SQL has no form with an empty column list, so a row without values takes every column's
    // default.
    if (columns.isEmpty()) {
        return QStringLiteral("%1 INTO %2 DEFAULT VALUES").arg(verb, identifier(table));
    }
    QStringList quoted;
    quoted.reserve(columns.size());
    for (const QString& column : columns) {
        quoted.append(identifier(column));
    }
    // Columns a and b of table t with Ignore give INSERT OR IGNORE INTO "t" ("a", "b") VALUES (?,
    // ?).
    return QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
        .arg(verb, identifier(table), quoted.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

qint64 SqlRows::insert(SQLite::Database& db, const QString& table, const RowMap& values, Conflict conflict) {
    // keys() and values() both follow the map's key order, so the nth value meets the nth "?".
    execute(db, insertStatement(table, values.keys(), conflict), values.values());
    return db.getLastInsertRowid();
}

QList<qint64> SqlRows::insertAll(SQLite::Database& db, const QString& table, const QList<RowMap>& rows,
                                 Conflict conflict) {
    QList<qint64> ids;
    ids.reserve(rows.size());
    std::optional<StatementCache::Lease> lease;
    QStringList columns;
    for (const RowMap& row : rows) {
        QStringList keys = row.keys();
        // Keys come sorted, so equal column sets compare equal however the maps were filled. Rows
        // with columns {a, b}, {a, b}, {a} prepare twice.
        if (!lease || keys != columns) {
            columns = std::move(keys);
            // Gives the old statement back before the next is asked for; emplace alone would
            // evaluate prepare while the old one was still lent.
            lease.reset();
            lease.emplace(StatementCache::prepare(db, insertStatement(table, columns, conflict)));
        } else {
            // SQLite refuses new values on a statement that has been stepped and not reset. Old
            // values need no clearing, as the same columns bind every parameter again.
            lease->statement().reset();
        }
        PreparedStatement& statement = lease->statement();
        // SQLite numbers parameters from 1, though result columns count from 0.
        int index = 1;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            statement.bind(index++, it.value());
        }
        statement.exec();
        ids.append(db.getLastInsertRowid());
    }
    return ids;
}

int SqlRows::update(SQLite::Database& db, const QString& table, const RowMap& values, const QString& where,
                    const QVariantList& whereArguments) {
    // A SET without assignments is not valid SQL, so nothing is run.
    if (values.isEmpty()) {
        return 0;
    }
    QStringList assignments;
    QVariantList arguments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments.append(identifier(it.key()) + QStringLiteral(" = ?"));
        arguments.append(it.value());
    }
    // Parameters are filled from left to right, so the values of SET must precede those of WHERE:
    // a = 1, b = 2 with "id = ?" and 7 binds 1, 2, 7.
    arguments.append(whereArguments);
    // The condition goes in as it stands, unchecked, and must not be empty. This form of arg fills
    // all places in one pass, so a "%1" inside the condition stays as it is.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(identifier(table), assignments.join(QStringLiteral(", ")), where);
    return execute(db, sql, arguments);
}

QString SqlRows::identifier(const QString& name) {
    QString quoted;
    appendSqlIdentifier(quoted, name);
    return quoted;
}
