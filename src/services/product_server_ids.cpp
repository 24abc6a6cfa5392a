/*
 * Asks the products table once for each distinct product a document names, and sorts the answers
 * into known server ids and a flag for products still waiting for one.
 */
#include "services/product_server_ids.h"

#include "services/database/sql_rows.h"

ProductServerIds ProductServerIds::of(SQLite::Database& db, const QList<qint64>& productIds) {
    ProductServerIds ids;
    QList<qint64> asked;
    for (const qint64 productId : productIds) {
        if (asked.contains(productId)) {
            continue;
        }
        asked.append(productId);
        const std::optional<RowMap> product = SqlRows::queryOne(
            db, QStringLiteral("SELECT serverId FROM products WHERE id = ?"), {SqlRows::id(productId)});
        if (!product) {
            continue;
        }
        const QVariant serverId = product->value(QStringLiteral("serverId"));
        // A NULL column must not reach toLongLong, which would record it as server id 0.
        if (serverId.isValid() && !serverId.isNull()) {
            ids.known.insert(productId, serverId.toLongLong());
        } else {
            ids.pending = true;
        }
    }
    return ids;
}
