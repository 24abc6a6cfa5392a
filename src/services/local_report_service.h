#pragma once

#include "core/values/date_range.h"
#include "core/values/money.h"
#include "services/invoice_list.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}
class LineGroups;
class ProductPlaces;

// What the reports read from the database, on the connection they are given (the database reader's,
// on its thread). A long read is one statement where that holds up no write (the reader of a file with
// the write-ahead log, TableSlices::oneStatementHoldsNoWrite); elsewhere it goes in slices: each slice
// is one short statement over a range of an index, so a sale's commit on the interface thread waits
// for one slice at most. A read given a stop flag looks at it between slices (every so many rows in
// one statement) and raises AppError(stopped) once it is set, for an engine that no longer needs what
// it asked.
//
// A period is a DateRange (half-open days); none reads everything. Orders are found by their stored
// time: canonical local texts compare with the period's bounds; a time stored in another form (with
// a zone, say) is read as its local moment and kept when that falls inside.
class LocalReportService {
public:
    using StopFlag = std::shared_ptr<const std::atomic<bool>>;
    static inline const QString stopped = QStringLiteral("The report was no longer needed");

    // The state of the file as this connection sees it: equal values mean nothing was committed
    // between two reads on the same connection.
    struct DataVersion {
        quint64 connection = 0;
        qint64 changes = -1;
        bool operator==(const DataVersion& other) const = default;
    };
    static DataVersion dataVersion(SQLite::Database& db);

    // --- Whole lists, in the stores' orders.
    struct ProductFacts {
        qint64 id = 0;
        std::optional<qint64> serverId;
        QString name;
        QString sku;
        QString category;
        QString brand;
        Money purchasePrice;
        qint64 quantity = 0;
        qint64 quantityAlert = 0;
    };
    // Every product in the table's own order.
    static QList<ProductFacts> products(SQLite::Database& db);

    struct PurchaseFacts {
        qint64 supplierId = 0;
        QString supplierName;
        QString reference;
        QString status;
        QString purchaseDate; // canonical local text
        qint64 date = 0;      // the same moment in milliseconds since 1970
        bool dated = false;   // false when the stored date is not a date
        Money total;
        Money paid;
        Money due;
    };
    // Every purchase (without its lines), newest recorded first.
    static QList<PurchaseFacts> purchases(SQLite::Database& db);

    struct ContactFacts {
        qint64 id = 0;
        std::optional<qint64> serverId;
        QString firstName;
        QString lastName;
        QString phone;
        QString city;
        QString email;
    };
    // Every supplier, and every customer, newest registered first.
    static QList<ContactFacts> suppliers(SQLite::Database& db);
    static QList<ContactFacts> customers(SQLite::Database& db);

    // --- A period's orders.

    // The item lines of the period added up (empty names left out): the lines whose ids find a
    // product of places, one total per product (place set, name as written on its newest line); the
    // others per ids and name exactly as written: the lines that carry the same "productId" (the
    // product's server id), the same "localProductId" (the local id of a product sold before it had
    // one) and the same name. newestOrder and line order the totals as a walk over the orders newest
    // first, each order's items in their stored order, meets them: the higher the newer, then the
    // lower line the earlier.
    struct LineTotal {
        QString name;
        std::optional<qint64> productId;
        std::optional<qint64> localProductId;
        qint32 place = -1; // the product's place in places, -1 for lines of no product found by id
        qint64 quantity = 0;
        Money amount;
        qint64 newestOrder = 0; // the rank of the newest order holding such a line
        qint64 line = 0;        // the first such line in that order
    };
    static std::vector<LineTotal> lineTotals(SQLite::Database& db, const std::optional<DateRange>& period,
                                             const ProductPlaces& places, const StopFlag& stop = {});
    // The same lines added up, before they are joined to a product list (LineGroups::totalsWith):
    // with places, the lines of their products are added per product as they are read; without, every
    // line is grouped by ids and name, so that they can be read while the products are.
    static LineGroups lineGroups(SQLite::Database& db, const std::optional<DateRange>& period,
                                 const ProductPlaces* places, const StopFlag& stop = {});

    // The number and the total of the period's orders, and how many customers placed them (an order's
    // customer is its customer id, else its stored name, else one walk-in customer).
    struct OrderFigures {
        qint64 count = 0;
        Money total;
        qint64 customers = 0;
    };
    static OrderFigures orderFigures(SQLite::Database& db, const std::optional<DateRange>& period,
                                     const StopFlag& stop = {});

    // The period's orders per customer name (trimmed, lower-cased; orders without one left out).
    struct CustomerSpend {
        QString key;
        qint64 orders = 0;
        Money spent;
        qint64 last = 0; // the newest order's time in milliseconds, 0 when none is after 1970
    };
    static QList<CustomerSpend> customerSpends(SQLite::Database& db, const std::optional<DateRange>& period,
                                               const StopFlag& stop = {});

    // The period's orders per local day that had any, newest day first. An order paid by a method
    // whose name holds "cash" counts as cash, else one holding "card" as card, else as neither.
    struct DayTotal {
        QDate day;
        qint64 orders = 0;
        Money total;
        Money cash;
        Money card;
    };
    static QList<DayTotal> dayTotals(SQLite::Database& db, const std::optional<DateRange>& period,
                                     const StopFlag& stop = {});

    // The orders of the period, newest first (by time, then by id), kept compact.
    using Invoices = InvoiceList;
    static Invoices invoices(SQLite::Database& db, const std::optional<DateRange>& period, const StopFlag& stop = {});
};
