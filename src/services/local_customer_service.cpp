#include "services/local_customer_service.h"

#include "models/row_values.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/store_errors.h"

#include <QDebug>
#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {
SQLite::Database& database() {
    return DatabaseService::instance().database();
}

QList<Customer> readAll(const QString& sql, const QVariantList& arguments = {}) {
    QList<Customer> customers;
    for (const RowMap& row : SqlRows::query(database(), sql, arguments)) {
        customers.append(Customer::fromMap(row));
    }
    return customers;
}

const QString customers = QStringLiteral("customers");

// Pictures already on this computer, by e-mail and by "#" and the server id; a later row wins.
QHash<QString, QString> localImagePaths(SQLite::Database& db) {
    QHash<QString, QString> paths;
    for (const RowMap& row : SqlRows::query(
             db, QStringLiteral("SELECT email, serverId, imagePath FROM customers WHERE imagePath IS NOT "
                                "NULL AND imagePath <> '' ORDER BY id"))) {
        const QString path = row.value(QStringLiteral("imagePath")).toString();
        const QString email = row.value(QStringLiteral("email")).toString();
        if (!email.isEmpty()) {
            paths.insert(email, path);
        }
        if (row.value(QStringLiteral("serverId")).isValid()) {
            paths.insert(QStringLiteral("#") + row.value(QStringLiteral("serverId")).toString(), path);
        }
    }
    return paths;
}
} // namespace

LocalCustomerService& LocalCustomerService::instance() {
    static LocalCustomerService service;
    return service;
}

void LocalCustomerService::init() {
    StoreErrors::wrap({}, [] { database(); });
}

QList<Customer> LocalCustomerService::getAllCustomers() {
    return StoreErrors::wrap(QStringLiteral("Get customers failed: "), [] {
        return readAll(QStringLiteral("SELECT * FROM customers ORDER BY createdOn DESC"));
    });
}

QList<Customer> LocalCustomerService::getUnsyncedCustomers() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced customers failed: "), [] {
        return readAll(QStringLiteral("SELECT * FROM customers WHERE isSynced = ?"), {0});
    });
}

std::optional<Customer> LocalCustomerService::getCustomerById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get customer failed: "), [id]() -> std::optional<Customer> {
        const QList<Customer> found =
            readAll(QStringLiteral("SELECT * FROM customers WHERE id = ? LIMIT 1"), {id});
        if (found.isEmpty()) {
            return std::nullopt;
        }
        return found.first();
    });
}

qint64 LocalCustomerService::addCustomer(const Customer& customer) {
    return StoreErrors::wrap(QStringLiteral("Add customer failed: "), [&customer] {
        RowMap row = customer.toMap();
        if (!customer.id) {
            row.remove(QStringLiteral("id"));
        }
        row.insert(QStringLiteral("email"), RowValues::emailOrNull(customer.email));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::insert(database(), customers, row);
    });
}

int LocalCustomerService::updateCustomer(const Customer& customer) {
    return StoreErrors::wrap(QStringLiteral("Update customer failed: "), [this, &customer] {
        if (!customer.id) {
            throw AppError(QStringLiteral("the customer has no id"));
        }
        const std::optional<Customer> stored = getCustomerById(*customer.id);
        RowMap row = customer.toMap();
        row.remove(QStringLiteral("id"));
        if (stored && stored->serverId) {
            row.insert(QStringLiteral("serverId"), *stored->serverId);
        }
        row.insert(QStringLiteral("email"), RowValues::emailOrNull(customer.email));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::update(database(), customers, row, QStringLiteral("id = ?"), {*customer.id});
    });
}

int LocalCustomerService::deleteCustomer(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete customer failed: "), [id] {
        return SqlRows::execute(database(), QStringLiteral("DELETE FROM customers WHERE id = ?"), {id});
    });
}

bool LocalCustomerService::emailExists(const QString& email) {
    return StoreErrors::wrap(QStringLiteral("Email check failed: "), [&email] {
        return SqlRows::queryOne(database(),
                                 QStringLiteral("SELECT id FROM customers WHERE email = ? LIMIT 1"), {email})
            .has_value();
    });
}

void LocalCustomerService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] {
        SqlRows::execute(database(), QStringLiteral("UPDATE customers SET isSynced = 1 WHERE id = ?"), {id});
    });
}

void LocalCustomerService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap({}, [id, serverId] {
        SqlRows::execute(database(), QStringLiteral("UPDATE customers SET serverId = ? WHERE id = ?"),
                         {serverId, id});
    });
}

void LocalCustomerService::insertFullCustomers(const QList<Customer>& list) {
    const QHash<QString, QString> pictures =
        StoreErrors::wrap({}, [] { return localImagePaths(database()); });
    try {
        SQLite::Database& db = database();
        SQLite::Transaction transaction(db);
        for (const Customer& customer : list) {
            std::optional<QString> picture;
            if (customer.imagePath && !customer.imagePath->isEmpty()) {
                picture = customer.imagePath;
            } else if (customer.email && pictures.contains(*customer.email)) {
                picture = pictures.value(*customer.email);
            } else if (customer.serverId &&
                       pictures.contains(QStringLiteral("#%1").arg(*customer.serverId))) {
                picture = pictures.value(QStringLiteral("#%1").arg(*customer.serverId));
            }
            RowMap row = customer.toMap();
            row.remove(QStringLiteral("id"));
            row.insert(QStringLiteral("email"), RowValues::emailOrNull(customer.email));
            row.insert(QStringLiteral("imagePath"), RowValues::orNull(picture));
            row.insert(QStringLiteral("isSynced"), 1);
            try {
                SqlRows::insert(db, customers, row, SqlRows::Conflict::Replace);
            } catch (const std::exception&) {
                // One bad row does not keep the others out.
            }
        }
        transaction.commit();
        qInfo().noquote() << "✅ Customers inserted successfully";
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Customer batch insert failed: " + AppError::messageOf(error);
    }
}
