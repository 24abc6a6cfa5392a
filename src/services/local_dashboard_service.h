#pragma once

#include "core/values/money.h"
#include "models/order.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

// What the two dashboards read, on the connection they are given (the database reader's, on its
// thread): sums of the orders of a span of time on the orders' time index, counts, and a few rows
// of the short lists. Nothing here reads a whole table into records.
class LocalDashboardService {
public:
    struct OrderSum {
        qint64 count = 0;
        Money total; // each stored amount read as Money
        bool operator==(const OrderSum& other) const = default;
    };
    // The orders stored at a moment from `from` (included) up to `to` (left out; none: no end). A
    // time stored in another form than the canonical one (with a zone, say) counts where the
    // moment it names falls.
    static OrderSum orderSum(SQLite::Database& db, const QDateTime& from, const std::optional<QDateTime>& to);

    static qint64 orderCount(SQLite::Database& db);
    static qint64 productCount(SQLite::Database& db);
    static qint64 customerCount(SQLite::Database& db);
    // Products in stock at or below their alert quantity (quantity above 0).
    static qint64 lowStockCount(SQLite::Database& db);

    struct ProductEntry {
        QString name;
        Money price; // the sale price
        qint64 quantity = 0;
        QString category;
    };
    // The products of the catalogue that sold the most units in the orders stored from `from`
    // (included) up to `to` (left out), most first; an entry's quantity is the units sold. A line
    // finds its product by the server id it carries, else by the local id of a product sold before it
    // had one; lines of products deleted since, and lines without a product's id, are left out.
    // None while the order lines of a file of an earlier build are not written yet
    // (OrderLinesTable::ensure).
    static QList<ProductEntry> bestSellers(SQLite::Database& db, const QDateTime& from, const QDateTime& to,
                                           int limit);
    // The first low-stock products in the table's order.
    static QList<ProductEntry> lowStock(SQLite::Database& db, int limit);

    struct CustomerEntry {
        QString name; // first name, a blank, last name
        QString email;
    };
    static QList<CustomerEntry> newestCustomers(SQLite::Database& db, int limit);
    // The newest orders by their stored time (then by id), whole.
    static QList<Order> newestOrders(SQLite::Database& db, int limit);
};
