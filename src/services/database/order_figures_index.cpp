/*
 * Builds the statement of a covering index on orders and tells a reader which index name to put in
 * its query, looking in sqlite_master at each call, so an index made meanwhile is picked up.
 */
#include "services/database/order_figures_index.h"

#include "services/database/sql_rows.h"

QString OrderFiguresIndex::createStatement() {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON orders(createdOn, id, totalAmount, customerId, "
                          "customerName, paymentMethod)")
        .arg(name);
}

bool OrderFiguresIndex::exists(SQLite::Database& db) {
    return SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?"),
                           {name}) > 0;
}

QString OrderFiguresIndex::indexFor(SQLite::Database& db) {
    return exists(db) ? name : QStringLiteral("idx_orders_created");
}
