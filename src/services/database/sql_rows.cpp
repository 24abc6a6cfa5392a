#include "services/database/sql_rows.h"

#include "core/app_error.h"
#include "services/database/prepared_statement.h"
#include "services/database/statement_cache.h"

#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

RowMap SqlRows::readRow(const PreparedStatement& statement) {
    RowMap row;
    const int count = statement.columnCount();
    for (int i = 0; i < count; ++i) {
        row.insert(statement.columnName(i), statement.value(i));
    }
    return row;
}

QList<RowMap> SqlRows::query(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    PreparedStatement& statement = lease.statement();
    statement.bindAll(arguments);
    QList<RowMap> rows;
    while (statement.step()) {
        rows.append(readRow(statement));
    }
    return rows;
}

std::optional<RowMap> SqlRows::queryOne(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    PreparedStatement& statement = lease.statement();
    statement.bindAll(arguments);
    if (!statement.step()) {
        return std::nullopt;
    }
    return readRow(statement);
}

qint64 SqlRows::scalar(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    PreparedStatement& statement = lease.statement();
    statement.bindAll(arguments);
    if (!statement.step() || statement.type(0) == SQLITE_NULL) {
        return 0;
    }
    return statement.integer(0);
}

int SqlRows::execute(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    PreparedStatement& statement = lease.statement();
    statement.bindAll(arguments);
    return statement.exec();
}

qint64 SqlRows::insert(SQLite::Database& db, const QString& table, const RowMap& values, Conflict conflict) {
    QStringList columns;
    QStringList placeholders;
    QVariantList arguments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(identifier(it.key()));
        placeholders.append(QStringLiteral("?"));
        arguments.append(it.value());
    }
    QString verb = QStringLiteral("INSERT");
    if (conflict == Conflict::Replace) {
        verb = QStringLiteral("INSERT OR REPLACE");
    } else if (conflict == Conflict::Ignore) {
        verb = QStringLiteral("INSERT OR IGNORE");
    }
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("%1 INTO %2 DEFAULT VALUES").arg(verb, identifier(table))
                            : QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                                  .arg(verb, identifier(table), columns.join(QStringLiteral(", ")),
                                       placeholders.join(QStringLiteral(", ")));
    execute(db, sql, arguments);
    return db.getLastInsertRowid();
}

int SqlRows::update(SQLite::Database& db, const QString& table, const RowMap& values, const QString& where,
                    const QVariantList& whereArguments) {
    if (values.isEmpty()) {
        return 0;
    }
    QStringList assignments;
    QVariantList arguments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments.append(identifier(it.key()) + QStringLiteral(" = ?"));
        arguments.append(it.value());
    }
    arguments.append(whereArguments);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(identifier(table), assignments.join(QStringLiteral(", ")), where);
    return execute(db, sql, arguments);
}

QString SqlRows::identifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch()) {
        throw AppError(QStringLiteral("Not a valid table or column name: ") + name);
    }
    return QLatin1Char('"') + name + QLatin1Char('"');
}
