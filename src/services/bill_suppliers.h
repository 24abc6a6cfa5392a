#pragma once

namespace SQLite {
class Database;
}

// Bills pulled from the server before their supplier was stored here wait under the server's id of
// that supplier (purchases.supplierServerId, their supplierId 0). When suppliers arrive (a pull, the
// answer to a create), each waiting bill whose supplier now has a row here is put under it.
namespace BillSuppliers {

// Puts every waiting bill whose supplier is stored here under that supplier (the oldest row with the
// server id), and gives a bill without a supplier name the supplier's full name. The bills' sync marks
// stay as they are: the server already holds them under that supplier. Answers the number of bills
// put under their supplier; raises the database's failure.
int linkWaitingBills(SQLite::Database& db);

} // namespace BillSuppliers
