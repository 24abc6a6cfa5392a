#include "services/database/sql_rows.h"

#include "core/app_error.h"
#include "core/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/statement_cache.h"

#include <QDateTime>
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

namespace {
// Adds the name in double quotes, after checking that it is a plain identifier: a letter or "_"
// first, then letters, digits and "_" (ASCII only).
void appendSqlIdentifier(QString& sql, const QString& name) {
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

// Runs the work on the statement of the SQL, bound to the arguments: a kept statement of the
// program's own connection, or one prepared for this call on any other connection.
template <typename Work>
auto withStatement(SQLite::Database& db, const QString& sql, const QVariantList& arguments, Work&& work) {
    if (StatementCache* cache = DatabaseService::instance().statementsFor(db)) {
        const StatementCache::Lease statement = cache->prepare(sql.toStdString());
        SqlRows::bindAll(*statement, arguments);
        return work(*statement);
    }
    SQLite::Statement statement(db, sql.toStdString());
    SqlRows::bindAll(statement, arguments);
    return work(statement);
}
} // namespace

QList<RowMap> SqlRows::query(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    return withStatement(db, sql, arguments, [](SQLite::Statement& statement) {
        QList<RowMap> rows;
        while (statement.executeStep()) {
            rows.append(readRow(statement));
        }
        return rows;
    });
}

std::optional<RowMap> SqlRows::queryOne(SQLite::Database& db, const QString& sql,
                                        const QVariantList& arguments) {
    return withStatement(db, sql, arguments, [](SQLite::Statement& statement) -> std::optional<RowMap> {
        if (!statement.executeStep()) {
            return std::nullopt;
        }
        return readRow(statement);
    });
}

qint64 SqlRows::scalar(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    return withStatement(db, sql, arguments, [](SQLite::Statement& statement) -> qint64 {
        if (!statement.executeStep() || statement.getColumn(0).isNull()) {
            return 0;
        }
        return statement.getColumn(0).getInt64();
    });
}

int SqlRows::execute(SQLite::Database& db, const QString& sql, const QVariantList& arguments) {
    return withStatement(db, sql, arguments, [](SQLite::Statement& statement) { return statement.exec(); });
}

QString SqlRows::insertStatement(const QString& table, const QStringList& columns, Conflict conflict) {
    QString verb = QStringLiteral("INSERT");
    if (conflict == Conflict::Replace) {
        verb = QStringLiteral("INSERT OR REPLACE");
    } else if (conflict == Conflict::Ignore) {
        verb = QStringLiteral("INSERT OR IGNORE");
    }
    if (columns.isEmpty()) {
        return QStringLiteral("%1 INTO %2 DEFAULT VALUES").arg(verb, identifier(table));
    }
    QStringList quoted;
    quoted.reserve(columns.size());
    for (const QString& column : columns) {
        quoted.append(identifier(column));
    }
    return QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
        .arg(verb, identifier(table), quoted.join(QStringLiteral(", ")),
             QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

qint64 SqlRows::insert(SQLite::Database& db, const QString& table, const RowMap& values, Conflict conflict) {
    execute(db, insertStatement(table, values.keys(), conflict), values.values());
    return db.getLastInsertRowid();
}

QList<qint64> SqlRows::insertAll(SQLite::Database& db, const QString& table, const QList<RowMap>& rows,
                                 Conflict conflict) {
    QList<qint64> ids;
    ids.reserve(rows.size());
    std::optional<SQLite::Statement> statement;
    QStringList columns;
    for (const RowMap& row : rows) {
        QStringList keys = row.keys();
        if (!statement || keys != columns) {
            columns = std::move(keys);
            statement.emplace(db, insertStatement(table, columns, conflict).toStdString());
        } else {
            statement->reset();
        }
        int index = 1;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            bind(*statement, index++, it.value());
        }
        statement->exec();
        ids.append(db.getLastInsertRowid());
    }
    return ids;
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
    QString quoted;
    appendSqlIdentifier(quoted, name);
    return quoted;
}
