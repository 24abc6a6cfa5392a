#include "services/database/sql_rows.h"

#include "core/app_error.h"
#include "core/iso_date_time.h"
#include "services/database/statement_cache.h"

#include <QDateTime>
#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

void SqlRows::bind(SQLite::Statement& statement, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        statement.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        statement.bind(index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        statement.bind(index, static_cast<int64_t>(value.toLongLong()));
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        statement.bind(index, static_cast<int64_t>(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        statement.bind(index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        statement.bind(index, bytes.constData(), static_cast<int>(bytes.size()));
        return;
    }
    case QMetaType::QDateTime:
        statement.bind(index, IsoDateTime::format(value.toDateTime()).toStdString());
        return;
    default:
        statement.bind(index, value.toString().toStdString());
        return;
    }
}

void SqlRows::bindAll(SQLite::Statement& statement, const QVariantList& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        bind(statement, i + 1, arguments.at(i));
    }
}

QVariant SqlRows::value(const SQLite::Column& column) {
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(column.getInt64());
    case SQLITE_FLOAT:
        return column.getDouble();
    case SQLITE_TEXT:
        return QString::fromUtf8(column.getText(), column.getBytes());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
    default:
        return {};
    }
}

RowMap SqlRows::readRow(SQLite::Statement& statement) {
    RowMap row;
    const int count = statement.getColumnCount();
    for (int i = 0; i < count; ++i) {
        row.insert(QString::fromUtf8(statement.getColumnName(i)), value(statement.getColumn(i)));
    }
    return row;
}

QList<RowMap> SqlRows::query(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    SQLite::Statement& statement = lease.statement();
    bindAll(statement, arguments);
    QList<RowMap> rows;
    while (statement.executeStep()) {
        rows.append(readRow(statement));
    }
    return rows;
}

std::optional<RowMap> SqlRows::queryOne(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    SQLite::Statement& statement = lease.statement();
    bindAll(statement, arguments);
    if (!statement.executeStep()) {
        return std::nullopt;
    }
    return readRow(statement);
}

qint64 SqlRows::scalar(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    SQLite::Statement& statement = lease.statement();
    bindAll(statement, arguments);
    if (!statement.executeStep() || statement.getColumn(0).isNull()) {
        return 0;
    }
    return statement.getColumn(0).getInt64();
}

int SqlRows::execute(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    const StatementCache::Lease lease = StatementCache::prepare(db, sql);
    SQLite::Statement& statement = lease.statement();
    bindAll(statement, arguments);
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
