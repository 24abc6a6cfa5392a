#include "services/refused_rows.h"

#include "core/localization/app_language.h"
#include "services/database/family_tables.h"
#include "services/database/sql_rows.h"
#include "services/idempotency_key.h"
#include "services/row_names.h"

#include <QHash>
#include <QSet>
#include <SQLiteCpp/Database.h>
#include <utility>

namespace {

// How the rows of a table wait for a row of another: the ids of its unsent rows whose server body
// names that row (bound by its local id), as the table's push reads them.
struct WaitRule {
    const char* table;
    const char* waitsFor;
    const char* query;
};

const WaitRule waitRules[] = {
    // An order's line keeps the product's local id until the product has a server id.
    {"orders", "products",
     "SELECT DISTINCT o.id FROM orders o, json_each(CASE WHEN json_valid(o.items) THEN o.items ELSE '[]' "
     "END) "
     "AS line WHERE o.isSynced = 0 AND line.type = 'object' AND json_extract(line.value, '$.localProductId') "
     "= ? "
     "AND json_extract(line.value, '$.productId') IS NULL"},
    // A bill pulled before its supplier arrived names the supplier by the server's id already.
    {"purchases", "suppliers",
     "SELECT id FROM purchases WHERE isSynced = 0 AND supplierServerId IS NULL AND supplierId = ?"},
    {"purchases", "products",
     "SELECT DISTINCT p.id FROM purchases p JOIN purchase_items i ON i.purchaseId = p.id WHERE p.isSynced = "
     "0 "
     "AND i.productId = ?"},
    {"supplier_payments", "suppliers",
     "SELECT id FROM supplier_payments WHERE isSynced = 0 AND supplierId = ?"},
    {"supplier_payments", "purchases",
     "SELECT id FROM supplier_payments WHERE isSynced = 0 AND purchaseId = ?"},
    {"supplier_returns", "suppliers",
     "SELECT id FROM supplier_returns WHERE isSynced = 0 AND supplierId = ?"},
    {"supplier_returns", "purchases",
     "SELECT id FROM supplier_returns WHERE isSynced = 0 AND purchaseId = ?"},
    {"supplier_returns", "products",
     "SELECT DISTINCT r.id FROM supplier_returns r JOIN supplier_return_items i ON i.returnId = r.id WHERE "
     "r.isSynced = 0 AND i.productId = ?"},
    {"supplier_credit_notes", "suppliers",
     "SELECT id FROM supplier_credit_notes WHERE isSynced = 0 AND supplierId = ?"},
    {"supplier_credit_notes", "supplier_returns",
     "SELECT id FROM supplier_credit_notes WHERE isSynced = 0 AND returnId = ?"},
    {"generated_barcodes", "products",
     "SELECT id FROM generated_barcodes WHERE isSynced = 0 AND productId = ?"},
    {"stock_movements", "products", "SELECT id FROM stock_movements WHERE isSynced = 0 AND productId = ?"},
    {"stock_movements", "purchases",
     "SELECT id FROM stock_movements WHERE isSynced = 0 AND reason = 'purchase' AND refId = ?"},
    {"stock_movements", "supplier_returns",
     "SELECT id FROM stock_movements WHERE isSynced = 0 AND reason = 'supplier_return' AND refId = ?"},
    {"sim_packages", "sims", "SELECT id FROM sim_packages WHERE isSynced = 0 AND simId = ?"},
    {"digital_transactions", "digital_accounts",
     "SELECT id FROM digital_transactions WHERE isSynced = 0 AND accountId = ?"},
};

// The lines kept in a table of their own that go with a row: table, the lines' table, their column
// naming the row.
const std::pair<const char*, std::pair<const char*, const char*>> rowLines[] = {
    {"purchases", {"purchase_items", "purchaseId"}},
    {"supplier_returns", {"supplier_return_items", "returnId"}},
};

bool tableHere(SQLite::Database& db, const QString& table) {
    return db.tableExists(table.toStdString());
}

// Whether the server has the row already: nothing waits for it then.
bool knownToTheServer(SQLite::Database& db, const QString& table, qint64 localId) {
    const std::optional<RowMap> row = SqlRows::queryOne(
        db, QStringLiteral("SELECT serverId FROM %1 WHERE id = ?").arg(SqlRows::identifier(table)),
        {SqlRows::id(localId)});
    return row && !row->value(QStringLiteral("serverId")).isNull();
}

// The row's name as a list shows it: on one line, cut to a line's part.
QString refusedRowName(SQLite::Database& db, const QString& table, qint64 localId) {
    return RowNames::shortened(RowNames::ofStored(db, table, localId), RowNames::nameLength);
}

} // namespace

QList<RefusedRows::Row> RefusedRows::on(SQLite::Database& db) {
    QList<Row> rows;
    QSet<std::pair<QString, qint64>> listed;
    QSet<QString> present;
    for (const QString& table : FamilyTables::sentTables()) {
        if (!tableHere(db, table)) {
            continue;
        }
        present.insert(table);
        for (const IdempotencyKey::Refused& refused : IdempotencyKey::refusedUnsent(db, table)) {
            const QString label = refusedRowName(db, table, refused.localId);
            rows.append(
                {table, refused.localId, label,
                 label + QStringLiteral(": ") + RowNames::shortened(refused.reason, RowNames::reasonLength)});
            listed.insert({table, refused.localId});
        }
    }
    const QString waitsForText = Lang::translate(QStringLiteral("%1 (waits for %2)"));
    // Each row found may hold up others in turn: they are looked for until none is new.
    for (qsizetype next = 0; next < rows.size(); ++next) {
        const Row cause = rows.at(next);
        if (knownToTheServer(db, cause.table, cause.localId)) {
            continue;
        }
        for (const WaitRule& rule : waitRules) {
            const QString table = QLatin1String(rule.table);
            if (cause.table != QLatin1String(rule.waitsFor) || !present.contains(table)) {
                continue;
            }
            for (const RowMap& waiting :
                 SqlRows::query(db, QString::fromUtf8(rule.query), {SqlRows::id(cause.localId)})) {
                const qint64 localId = waiting.value(QStringLiteral("id")).toLongLong();
                if (listed.contains({table, localId})) {
                    continue;
                }
                listed.insert({table, localId});
                const QString label = refusedRowName(db, table, localId);
                rows.append({table, localId, label, waitsForText.arg(label, cause.label)});
            }
        }
    }
    return rows;
}

void RefusedRows::drop(SQLite::Database& db, const QMap<QString, QList<qint64>>& rows) {
    for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
        const QString& table = it.key();
        for (const qint64 id : it.value()) {
            for (const auto& [owner, lines] : rowLines) {
                if (table == QLatin1String(owner) && tableHere(db, QLatin1String(lines.first))) {
                    SqlRows::execute(db,
                                     QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                         .arg(QLatin1String(lines.first), QLatin1String(lines.second)),
                                     {SqlRows::id(id)});
                }
            }
            SqlRows::execute(db,
                             QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(SqlRows::identifier(table)),
                             {SqlRows::id(id)});
            SqlRows::execute(db,
                             QStringLiteral("DELETE FROM request_keys WHERE tableName = ? AND localId = ?"),
                             {table, SqlRows::id(id)});
        }
    }
}
