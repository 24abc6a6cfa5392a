#include "services/local_purchase_service.h"

#include "core/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/money_totals.h"
#include "services/database/nested_transaction.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {

const SyncedTable purchases(QStringLiteral("purchases"));
const QString purchaseItems = QStringLiteral("purchase_items");

QList<PurchaseItem> itemsOf(SQLite::Database& db, qint64 purchaseId) {
    return SqlRows::queryRecords<PurchaseItem>(
        db, QStringLiteral("SELECT * FROM purchase_items WHERE purchaseId = ? ORDER BY id"), {purchaseId});
}

QList<Purchase> withItems(SQLite::Database& db, const QString& sql, const QVariantList& arguments = {}) {
    QList<Purchase> list;
    for (const RowMap& row : SqlRows::query(db, sql, arguments)) {
        Purchase purchase = Purchase::fromMap(row);
        purchase.items = itemsOf(db, *purchase.id);
        list.append(purchase);
    }
    return list;
}

qint64 insertPurchaseRow(const Purchase& purchase) {
    RowMap row = purchase.toMap();
    if (!purchase.id) {
        row.remove(QStringLiteral("id"));
    }
    return purchases.insertUnsent(row);
}

qint64 insertItemRow(SQLite::Database& db, const PurchaseItem& item) {
    RowMap row = item.toMap();
    if (!item.id) {
        row.remove(QStringLiteral("id"));
    }
    return SqlRows::insert(db, purchaseItems, row);
}
} // namespace

LocalPurchaseService& LocalPurchaseService::instance() {
    static LocalPurchaseService service;
    return service;
}

void LocalPurchaseService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<Purchase> LocalPurchaseService::getAllPurchases() {
    return StoreErrors::wrap(QStringLiteral("Get purchases failed: "), [] {
        return withItems(DatabaseService::db(), QStringLiteral("SELECT * FROM purchases ORDER BY createdOn DESC"));
    });
}

QList<PurchaseItem> LocalPurchaseService::getPurchaseItems(qint64 purchaseId) {
    return StoreErrors::wrap(QStringLiteral("Get purchase items failed: "),
                             [purchaseId] { return itemsOf(DatabaseService::db(), purchaseId); });
}

std::optional<Purchase> LocalPurchaseService::getPurchaseById(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Get purchase failed: "), [id]() -> std::optional<Purchase> {
        const QList<Purchase> found =
            withItems(DatabaseService::db(), QStringLiteral("SELECT * FROM purchases WHERE id = ?"), {id});
        if (found.isEmpty()) {
            return std::nullopt;
        }
        return found.first();
    });
}

qint64 LocalPurchaseService::addPurchase(const Purchase& purchase) {
    return StoreErrors::wrap(QStringLiteral("Add purchase failed: "),
                             [&purchase] { return insertPurchaseRow(purchase); });
}

qint64 LocalPurchaseService::addPurchaseItem(const PurchaseItem& item) {
    return StoreErrors::wrap(QStringLiteral("Add purchase item failed: "),
                             [&item] { return insertItemRow(DatabaseService::db(), item); });
}

qint64 LocalPurchaseService::addPurchaseWithItems(const Purchase& purchase) {
    return StoreErrors::wrap(QStringLiteral("Add purchase failed: "), [&purchase] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        const qint64 purchaseId = insertPurchaseRow(purchase);
        const QString note = (QStringLiteral("Purchase ") + purchase.reference).trimmed();
        for (PurchaseItem item : purchase.items) {
            item.id.reset();
            item.purchaseId = purchaseId;
            insertItemRow(db, item);
            if (item.quantity <= 0) {
                continue;
            }
            const int raised = SqlRows::execute(
                db, QStringLiteral("UPDATE products SET quantity = quantity + ?, isSynced = 0 WHERE id = ?"),
                {item.quantity, item.productId});
            if (raised == 0) {
                continue;
            }
            SqlRows::execute(
                db,
                QStringLiteral("INSERT INTO stock_movements (productId, change, reason, refId, note, "
                               "createdAt) VALUES (?, ?, 'purchase', ?, ?, ?)"),
                {item.productId, item.quantity, purchaseId, note, IsoDateTime::now()});
        }
        transaction.commit();
        return purchaseId;
    });
}

int LocalPurchaseService::updatePurchase(const Purchase& purchase) {
    return StoreErrors::wrap(QStringLiteral("Update purchase failed: "), [&purchase] {
        if (!purchase.id) {
            throw AppError(QStringLiteral("the purchase has no id"));
        }
        return purchases.updateUnsent(*purchase.id, purchase.toMap());
    });
}

int LocalPurchaseService::deletePurchase(qint64 id) {
    return StoreErrors::wrap(QStringLiteral("Delete purchase failed: "), [id] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        SqlRows::execute(db, QStringLiteral("DELETE FROM purchase_items WHERE purchaseId = ?"), {id});
        const int deleted = purchases.remove(id);
        transaction.commit();
        return deleted;
    });
}

QList<Purchase> LocalPurchaseService::getUnsyncedPurchases() {
    return StoreErrors::wrap(QStringLiteral("Get unsynced purchases failed: "), [] {
        return withItems(DatabaseService::db(), QStringLiteral("SELECT * FROM purchases WHERE isSynced = ? ORDER BY id"),
                         {0});
    });
}

void LocalPurchaseService::updateSyncStatus(qint64 id) {
    StoreErrors::wrap(QStringLiteral("Update sync status failed: "), [id] { purchases.markSynced(id); });
}

void LocalPurchaseService::updateServerId(qint64 id, qint64 serverId) {
    StoreErrors::wrap(QStringLiteral("Update serverId failed: "),
                      [id, serverId] { purchases.setServerId(id, serverId); });
}

QVariantMap LocalPurchaseService::getPurchaseStats() {
    return StoreErrors::wrap(QStringLiteral("Get purchase stats failed: "), [] {
        // Each bill's amounts are read as money and added exactly.
        const MoneyTotals totals =
            MoneyTotals::of(DatabaseService::db(),
                            QStringLiteral("SELECT totalAmount, paidAmount, dueAmount FROM purchases"));
        return QVariantMap{{QStringLiteral("totalPurchases"), totals.rows},
                           {QStringLiteral("totalAmount"), totals.sums.at(0).toDouble()},
                           {QStringLiteral("totalPaid"), totals.sums.at(1).toDouble()},
                           {QStringLiteral("totalDue"), totals.sums.at(2).toDouble()}};
    });
}

void LocalPurchaseService::insertFullPurchases(const QList<Purchase>& list) {
    StoreErrors::wrap({}, [&list] {
        SQLite::Database& db = DatabaseService::db();
        NestedTransaction transaction(db);
        for (const Purchase& purchase : list) {
            RowMap row = purchase.toMap();
            if (!purchase.id) {
                row.remove(QStringLiteral("id"));
            }
            row.insert(QStringLiteral("isSynced"), 1);
            SqlRows::insert(db, purchases.name(), row, SqlRows::Conflict::Replace);
        }
        transaction.commit();
    });
}

QHash<qint64, qint64> LocalPurchaseService::purchaseServerIdsByLocalId() {
    return StoreErrors::wrap({}, [] {
        QHash<qint64, qint64> ids;
        for (const RowMap& row :
             SqlRows::query(DatabaseService::db(),
                            QStringLiteral("SELECT id, serverId FROM purchases WHERE serverId IS NOT NULL"))) {
            ids.insert(row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("serverId")).toLongLong());
        }
        return ids;
    });
}
