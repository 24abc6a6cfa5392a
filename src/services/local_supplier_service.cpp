#include "services/local_supplier_service.h"

#include "core/iso_date_time.h"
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

QList<Supplier> readAll(const QString& sql, const QVariantList& arguments = {}) {
    QList<Supplier> suppliers;
    for (const RowMap& row : SqlRows::query(database(), sql, arguments)) {
        suppliers.append(Supplier::fromMap(row));
    }
    return suppliers;
}

const QString suppliers = QStringLiteral("suppliers");

// Pictures already on this computer, by e-mail and by "#" and the server id.
QHash<QString, QString> localImagePaths(SQLite::Database& db) {
    QHash<QString, QString> paths;
    for (const RowMap& row : SqlRows::query(
             db, QStringLiteral("SELECT email, serverId, imagePath FROM suppliers WHERE imagePath IS NOT "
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

LocalSupplierService& LocalSupplierService::instance() {
    static LocalSupplierService service;
    return service;
}

void LocalSupplierService::init() {
    StoreErrors::wrap({}, [] { database(); });
}

QList<Supplier> LocalSupplierService::getAllSuppliers() {
    return StoreErrors::wrap(QStringLiteral("Get suppliers failed: "), [] {
        return readAll(QStringLiteral("SELECT * FROM suppliers ORDER BY createdOn DESC"));
    });
}

std::optional<Supplier> LocalSupplierService::getSupplierById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get supplier failed: "), [id]() -> std::optional<Supplier> {
        const QList<Supplier> found = readAll(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {id});
        if (found.isEmpty()) {
            return std::nullopt;
        }
        return found.first();
    });
}

qint64 LocalSupplierService::addSupplier(const Supplier& supplier) {
    return StoreErrors::wrap(QStringLiteral("Add supplier failed: "), [&supplier] {
        RowMap row = supplier.toMap();
        if (!supplier.id) {
            row.remove(QStringLiteral("id"));
        }
        row.insert(QStringLiteral("email"), RowValues::emailOrNull(supplier.email));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::insert(database(), suppliers, row);
    });
}

int LocalSupplierService::updateSupplier(const Supplier& supplier) {
    return StoreErrors::wrap(QStringLiteral("Update supplier failed: "), [this, &supplier] {
        if (!supplier.id) {
            throw AppError(QStringLiteral("the supplier has no id"));
        }
        const std::optional<Supplier> stored = getSupplierById(*supplier.id);
        RowMap row = supplier.toMap();
        row.remove(QStringLiteral("id"));
        if (stored && stored->serverId) {
            row.insert(QStringLiteral("serverId"), *stored->serverId);
        }
        row.insert(QStringLiteral("email"), RowValues::emailOrNull(supplier.email));
        row.insert(QStringLiteral("isSynced"), 0);
        return SqlRows::update(database(), suppliers, row, QStringLiteral("id = ?"), {*supplier.id});
    });
}

int LocalSupplierService::deleteSupplier(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete supplier failed: "), [id] {
        return SqlRows::execute(database(), QStringLiteral("DELETE FROM suppliers WHERE id = ?"), {id});
    });
}

bool LocalSupplierService::emailExists(const QString& email) {
    return StoreErrors::wrap(QStringLiteral("Email check failed: "), [&email] {
        return SqlRows::queryOne(database(),
                                 QStringLiteral("SELECT id FROM suppliers WHERE email = ? LIMIT 1"), {email})
            .has_value();
    });
}

QList<Supplier> LocalSupplierService::getUnsyncedSuppliers() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced suppliers failed: "), [] {
        return readAll(QStringLiteral("SELECT * FROM suppliers WHERE isSynced = ? ORDER BY id"), {0});
    });
}

void LocalSupplierService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] {
        SqlRows::execute(database(), QStringLiteral("UPDATE suppliers SET isSynced = 1 WHERE id = ?"), {id});
    });
}

void LocalSupplierService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "), [id, serverId] {
        SqlRows::execute(database(), QStringLiteral("UPDATE suppliers SET serverId = ? WHERE id = ?"),
                         {serverId, id});
    });
}

void LocalSupplierService::insertFullSuppliers(const QList<Supplier>& list) {
    try {
        SQLite::Database& db = database();
        const QHash<QString, QString> pictures = localImagePaths(db);
        SQLite::Transaction transaction(db);
        for (const Supplier& supplier : list) {
            std::optional<QString> picture;
            if (supplier.imagePath && !supplier.imagePath->isEmpty()) {
                picture = supplier.imagePath;
            } else if (supplier.email && pictures.contains(*supplier.email)) {
                picture = pictures.value(*supplier.email);
            } else if (supplier.serverId &&
                       pictures.contains(QStringLiteral("#%1").arg(*supplier.serverId))) {
                picture = pictures.value(QStringLiteral("#%1").arg(*supplier.serverId));
            }
            RowMap row = supplier.toMap();
            row.remove(QStringLiteral("id"));
            row.insert(QStringLiteral("email"), RowValues::emailOrNull(supplier.email));
            row.insert(QStringLiteral("imagePath"), RowValues::orNull(picture));
            row.insert(QStringLiteral("isSynced"), 1);
            SqlRows::insert(db, suppliers, row, SqlRows::Conflict::Replace);
        }
        transaction.commit();
        qInfo().noquote() << "✅ Suppliers inserted successfully";
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Supplier insert failed: " + AppError::messageOf(error);
    }
}
