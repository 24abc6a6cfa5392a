#include "services/backup_rebuild.h"

#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <memory>

namespace {
const QString usersTable = QStringLiteral("users");

// Keys of the backup that name a local column differently.
QString localColumn(const QString& table, const QString& key) {
    if (table == QLatin1String("permissions") && key == QLatin1String("userId")) {
        return QStringLiteral("ownerId");
    }
    if (table == QLatin1String("stock_movements") && key == QLatin1String("movedAt")) {
        return QStringLiteral("createdAt");
    }
    return key;
}

QStringList columnsOf(SQLite::Database& db, const QString& table) {
    QStringList columns;
    SQLite::Statement info(db, ("PRAGMA table_info(" + SqlRows::identifier(table) + ")").toStdString());
    while (info.executeStep()) {
        columns.append(QString::fromStdString(info.getColumn(1).getString()));
    }
    return columns;
}

void bindJson(SQLite::Statement& statement, int index, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        statement.bind(index);
        break;
    case QJsonValue::Bool:
        statement.bind(index, value.toBool() ? 1 : 0);
        break;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const auto whole = static_cast<long long>(number);
        if (static_cast<double>(whole) == number && number < 9.0e15 && number > -9.0e15) {
            statement.bind(index, static_cast<int64_t>(whole));
        } else {
            statement.bind(index, number);
        }
        break;
    }
    case QJsonValue::String:
        statement.bind(index, value.toString().toStdString());
        break;
    case QJsonValue::Array:
        statement.bind(index, QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString());
        break;
    case QJsonValue::Object:
        statement.bind(index, QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString());
        break;
    }
}

// Inserts one table's rows, each statement prepared once for its set of columns.
void insertRows(SQLite::Database& db, const QString& table, const QJsonArray& rows,
                const std::function<QJsonObject(QJsonObject)>& transform) {
    const QStringList columns = columnsOf(db, table);
    if (columns.isEmpty()) {
        throw AppError(QStringLiteral("Restore: the table %1 is not on this device").arg(table));
    }
    const QSet<QString> known(columns.cbegin(), columns.cend());
    const bool hasServerId = known.contains(QStringLiteral("serverId"));
    const bool hasSynced = known.contains(QStringLiteral("isSynced"));
    QHash<QString, std::shared_ptr<SQLite::Statement>> prepared;
    for (const QJsonValue& element : rows) {
        if (!element.isObject()) {
            continue;
        }
        QJsonObject object = transform ? transform(element.toObject()) : element.toObject();
        const QJsonValue id = object.value(QStringLiteral("id"));
        QStringList names;
        QList<QJsonValue> values;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString column = localColumn(table, it.key());
            if (!known.contains(column)) {
                continue;
            }
            const qsizetype at = names.indexOf(column);
            if (at >= 0) {
                values[at] = it.value();
            } else {
                names.append(column);
                values.append(it.value());
            }
        }
        const auto put = [&names, &values](const QString& column, const QJsonValue& value) {
            const qsizetype at = names.indexOf(column);
            if (at >= 0) {
                values[at] = value;
            } else {
                names.append(column);
                values.append(value);
            }
        };
        if (hasServerId) {
            put(QStringLiteral("serverId"), id);
        }
        if (hasSynced) {
            put(QStringLiteral("isSynced"), 1);
        }
        if (names.isEmpty()) {
            continue;
        }
        const QString signature = names.join(QLatin1Char(','));
        std::shared_ptr<SQLite::Statement>& statement = prepared[signature];
        if (!statement) {
            QStringList quoted;
            QStringList marks;
            for (const QString& name : names) {
                quoted.append(SqlRows::identifier(name));
                marks.append(QStringLiteral("?"));
            }
            const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                    .arg(SqlRows::identifier(table), quoted.join(QLatin1Char(',')),
                                         marks.join(QLatin1Char(',')));
            statement = std::make_shared<SQLite::Statement>(db, sql.toStdString());
        }
        statement->reset();
        statement->clearBindings();
        for (qsizetype i = 0; i < values.size(); ++i) {
            bindJson(*statement, static_cast<int>(i + 1), values.at(i));
        }
        try {
            statement->exec();
        } catch (const std::exception& error) {
            throw AppError(
                QStringLiteral("Restore: the row of %1 with id %2 was refused: %3")
                    .arg(table, id.isDouble() ? QString::number(id.toInteger()) : id.toVariant().toString(),
                         QString::fromUtf8(error.what())));
        }
    }
}

// The local passwords by e-mail in lower case.
QHash<QString, QString> localPasswords(SQLite::Database& db) {
    QHash<QString, QString> passwords;
    for (const RowMap& row : SqlRows::query(db, QStringLiteral("SELECT email, password FROM users"))) {
        const QVariant email = row.value(QStringLiteral("email"));
        const QVariant password = row.value(QStringLiteral("password"));
        if (!email.isNull() && !password.isNull()) {
            passwords.insert(email.toString().toLower(), password.toString());
        }
    }
    return passwords;
}
} // namespace

const QStringList& BackupRebuild::tables() {
    static const QStringList order{QStringLiteral("categories"),
                                   QStringLiteral("products"),
                                   QStringLiteral("customers"),
                                   QStringLiteral("suppliers"),
                                   QStringLiteral("employees"),
                                   QStringLiteral("purchases"),
                                   QStringLiteral("purchase_items"),
                                   QStringLiteral("orders"),
                                   QStringLiteral("settings"),
                                   QStringLiteral("shifts"),
                                   QStringLiteral("permissions"),
                                   QStringLiteral("generated_barcodes"),
                                   QStringLiteral("sims"),
                                   QStringLiteral("sim_packages"),
                                   QStringLiteral("service_transactions"),
                                   QStringLiteral("digital_accounts"),
                                   QStringLiteral("digital_transactions"),
                                   QStringLiteral("cash_transactions"),
                                   QStringLiteral("supplier_payments"),
                                   QStringLiteral("supplier_credit_notes"),
                                   QStringLiteral("supplier_returns"),
                                   QStringLiteral("supplier_return_items"),
                                   QStringLiteral("stock_movements")};
    return order;
}

QMap<QString, int> BackupRebuild::run(const QJsonObject& data, const QJsonArray& users) {
    SQLite::Database& db = DatabaseService::db();
    const QHash<QString, QString> passwords = localPasswords(db);
    QMap<QString, int> counts;
    SQLite::Transaction transaction(db);
    QStringList cleared = tables();
    cleared.append(usersTable);
    for (const QString& table : cleared) {
        try {
            db.exec(("DELETE FROM " + SqlRows::identifier(table)).toStdString());
        } catch (const std::exception& error) {
            throw AppError(QStringLiteral("Restore: the table %1 could not be cleared: %2")
                               .arg(table, QString::fromUtf8(error.what())));
        }
    }
    const auto withLocalPassword = [&passwords](QJsonObject user) {
        const QString email = user.value(QStringLiteral("email")).toString().toLower();
        user.insert(QStringLiteral("password"), email.isEmpty() ? QString() : passwords.value(email));
        return user;
    };
    insertRows(db, usersTable, users, withLocalPassword);
    counts.insert(usersTable,
                  static_cast<int>(SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM users"))));
    for (const QString& table : tables()) {
        const QJsonValue rows = data.value(table);
        if (!rows.isArray()) {
            continue;
        }
        insertRows(db, table, rows.toArray(), {});
        counts.insert(table, static_cast<int>(SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") +
                                                                      SqlRows::identifier(table))));
    }
    transaction.commit();
    return counts;
}
