#include "services/local_supplier_service.h"

#include "services/contact_table.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/store_errors.h"

#include <QDebug>
#include <SQLiteCpp/Database.h>

namespace {

const ContactTable suppliers(QStringLiteral("suppliers"));
} // namespace

LocalSupplierService& LocalSupplierService::instance() {
    static LocalSupplierService service;
    return service;
}

void LocalSupplierService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<Supplier> LocalSupplierService::getAllSuppliers() {
    return StoreErrors::wrap(QStringLiteral("Get suppliers failed: "), [] {
        return SqlRows::queryRecords<Supplier>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM suppliers ORDER BY createdOn DESC"));
    });
}

std::optional<Supplier> LocalSupplierService::getSupplierById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get supplier failed: "),
                             [id] { return suppliers.readById<Supplier>(id); });
}

qint64 LocalSupplierService::addSupplier(const Supplier& supplier) {
    return StoreErrors::wrap(QStringLiteral("Add supplier failed: "),
                             [&supplier] { return suppliers.add(supplier); });
}

int LocalSupplierService::updateSupplier(const Supplier& supplier) {
    return StoreErrors::wrap(QStringLiteral("Update supplier failed: "), [this, &supplier] {
        if (!supplier.id) {
            throw AppError(QStringLiteral("the supplier has no id"));
        }
        return suppliers.update(supplier, getSupplierById(*supplier.id));
    });
}

int LocalSupplierService::deleteSupplier(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete supplier failed: "),
                             [id] { return suppliers.remove(id); });
}

bool LocalSupplierService::emailExists(const QString& email) {
    return StoreErrors::wrap(QStringLiteral("Email check failed: "),
                             [&email] { return suppliers.contains(QStringLiteral("email"), email); });
}

QList<Supplier> LocalSupplierService::getUnsyncedSuppliers() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced suppliers failed: "), [] {
        return SqlRows::queryRecords<Supplier>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM suppliers WHERE isSynced = ? ORDER BY id"), {0});
    });
}

void LocalSupplierService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] { suppliers.markSynced(id); });
}

void LocalSupplierService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "),
                      [id, serverId] { suppliers.setServerId(id, serverId); });
}

void LocalSupplierService::insertFullSuppliers(const QList<Supplier>& list) {
    try {
        suppliers.insertPulledKeepingPictures(list);
    } catch (const std::exception& error) {
        qWarning().noquote() << "❌ Supplier insert failed: " + AppError::messageOf(error);
        throw AppError(AppError::messageOf(error));
    }
    qInfo().noquote() << "✅ Suppliers inserted successfully";
}
