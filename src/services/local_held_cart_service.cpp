/*
 * Parks carts in the held_carts table and hands them back as plain row maps. A cart is inserted
 * once, then listed or fetched by id and finally removed; there is no update, so changing a parked
 * cart means removing it and inserting it anew. Fetching does not remove the row, which leaves
 * that step to the caller.
 */
#include "services/local_held_cart_service.h"

#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/store_errors.h"

LocalHeldCartService& LocalHeldCartService::instance() {
    static LocalHeldCartService service;
    return service;
}

// The total and the item count are stored as given and not worked out from cartJson, so the caller
// must pass values that match the cart.
qint64 LocalHeldCartService::insert(const QString& cartJson, std::optional<qint64> customerId,
                                    const std::optional<QString>& customerName, qint64 itemCount,
                                    const std::optional<QString>& label, double total) {
    return StoreErrors::wrap({}, [&] {
        QVariantMap row;
        // An absent label becomes NULL, while an empty one is stored as empty text; the customer
        // name follows the same rule.
        row.insert(QStringLiteral("label"), label ? QVariant(*label) : QVariant());
        row.insert(QStringLiteral("customerId"),
                   customerId ? QVariant::fromValue<qlonglong>(*customerId) : QVariant());
        row.insert(QStringLiteral("customerName"), customerName ? QVariant(*customerName) : QVariant());
        row.insert(QStringLiteral("cartJson"), cartJson);
        row.insert(QStringLiteral("total"), total);
        row.insert(QStringLiteral("itemCount"), QVariant::fromValue<qlonglong>(itemCount));
        row.insert(QStringLiteral("createdOn"), IsoDateTime::now());
        return SqlRows::insert(DatabaseService::db(), QStringLiteral("held_carts"), row);
    });
}

// Sorting by id instead of createdOn keeps the order clear when two carts carry the same time.
QList<RowMap> LocalHeldCartService::getAll() {
    return StoreErrors::wrap({}, 
        [] { return SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT * FROM held_carts ORDER BY id DESC")); });
}

std::optional<RowMap> LocalHeldCartService::getById(qint64 id) {
    return StoreErrors::wrap({}, [id] {
        return SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM held_carts WHERE id = ? LIMIT 1"),
                                 {QVariant::fromValue<qlonglong>(id)});
    });
}

void LocalHeldCartService::remove(qint64 id) {
    StoreErrors::wrap({}, [id] {
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM held_carts WHERE id = ?"),
                         {QVariant::fromValue<qlonglong>(id)});
    });
}

// COUNT(*) yields a row even for an empty table, so the answer is then 0.
qint64 LocalHeldCartService::count() {
    return StoreErrors::wrap({}, 
        [] { return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) AS c FROM held_carts")); });
}
