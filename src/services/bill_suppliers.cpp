/*
 * Moves waiting bills to their local supplier in a single UPDATE, so finding the supplier, filling
 * an empty name and clearing the server id happen together.
 */
#include "services/bill_suppliers.h"

#include "services/database/sql_rows.h"

#include <SQLiteCpp/Database.h>

namespace BillSuppliers {

// The EXISTS test keeps bills without a local supplier out of the update; otherwise their
// supplierId would become NULL and the server id they wait under would be lost.
int linkWaitingBills(SQLite::Database& db) {
    // Every expression reads the row as it was before the update, the server id included.
    return SqlRows::execute(
        db, QStringLiteral(
                "UPDATE purchases SET "
                "supplierId = (SELECT s.id FROM suppliers s WHERE s.serverId = purchases.supplierServerId "
                "ORDER BY s.id LIMIT 1), "
                "supplierName = CASE WHEN TRIM(COALESCE(supplierName, '')) = '' THEN "
                "(SELECT COALESCE(s.firstName, '') || ' ' || COALESCE(s.lastName, '') FROM suppliers s "
                "WHERE s.serverId = purchases.supplierServerId ORDER BY s.id LIMIT 1) ELSE supplierName END, "
                "supplierServerId = NULL "
                "WHERE supplierServerId IS NOT NULL AND EXISTS (SELECT 1 FROM suppliers s "
                "WHERE s.serverId = purchases.supplierServerId)"));
}

} // namespace BillSuppliers
