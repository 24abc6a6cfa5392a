#pragma once

#include <QString>

namespace SQLite {
class Database;
}

// An index of the orders by time (then id) that also holds every column a period's order figures
// read: the total, the customer (id and name) and the payment method. The figures of a period (the
// sales and profit and loss cards, the customers and daily sales reports, the dashboards' sums) are
// then read from the index alone, never from the wide order rows with their item JSON.
//
// A new file gets it with its tables; a file of an earlier build gets it from the reports' fill off
// the interface thread (OrderLinesTable::ensure), as building it over a million orders takes seconds.
// Readers ask whether it is there and read the plain time index until it is.
class OrderFiguresIndex {
public:
    static inline const QString name = QStringLiteral("idx_orders_figures");

    static QString createStatement();
    static bool exists(SQLite::Database& db);
    // The index a period's figures are read through: this one when the file has it, else the plain
    // index of the orders' time.
    static QString indexFor(SQLite::Database& db);
};
