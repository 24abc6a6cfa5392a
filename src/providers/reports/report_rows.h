#pragma once

#include "core/values/money.h"
#include "core/documents/report_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The reports; each has its descriptor in ReportRegistry.
enum class ReportType { sales, inventory, purchase, invoice, supplier, profitLoss, customers, dailySales };

class ReportTypes {
public:
    // In the order of ReportRegistry.
    static const QList<ReportType>& all();
    // The descriptor's: "Sales Report", "Inventory Report", "Purchase Report", "Invoice Report", "Supplier
    // Report", "Profit & Loss", "Customers Report", "Daily Sales Summary" (English, never translated).
    static QString title(ReportType type);
};

// The rows of each report, one type per column so that sorting a column is a strict weak order: a
// text column compares its texts lower-cased, a number column its numbers. Amounts are Money. A
// moment is kept as milliseconds since 1970 ("date", "last") beside its label ("dateLabel",
// "lastLabel"). The field names are the rows' keys, which the sort names.

struct SalesRow {
    QString sku;      // "-" when no product has the row's name
    QString name;     // as written on the first item met (newest order first)
    QString brand;    // "-" without a product
    QString category; // "-" without a product
    qint64 soldQty = 0;
    Money soldAmount;
    qint64 instock = 0;

    bool operator==(const SalesRow& other) const = default;
};

struct CustomerRow {
    QString name; // first name, a blank, last name
    QString phone;
    QString city;
    qint64 orders = 0;
    Money spent;
    qint64 last = 0;   // the newest order in the range, 0 for none
    QString lastLabel; // its day, or "-"

    bool operator==(const CustomerRow& other) const = default;
};

struct DailySalesRow {
    qint64 date = 0; // the day's local midnight
    QString dateLabel;
    qint64 orders = 0;
    Money total;
    Money cash;
    Money card;

    bool operator==(const DailySalesRow& other) const = default;
};

struct InventoryRow {
    QString sku;
    QString name;
    QString category;
    QString brand;
    qint64 quantity = 0;
    Money salePrice; // the cost price per unit (the screen heads it "Sale Price", the export "Cost Price")
    Money stockValue;
    QString status; // "Out of Stock", "Low Stock" or "In Stock"

    bool operator==(const InventoryRow& other) const = default;
};

struct InvoiceRow {
    QString invoiceNo;
    QString customer; // "Walk in Customer" for an order stored without a name
    qint64 date = 0;
    QString dateLabel;
    Money amount;
    QString payment;
    QString status;

    bool operator==(const InvoiceRow& other) const = default;
};

struct ProfitLossRow {
    QString name;
    qint64 qty = 0;
    Money revenue;
    Money cost;
    Money profit;
    double margin = 0; // profit as a percentage of revenue, 0 when revenue is not above 0

    bool operator==(const ProfitLossRow& other) const = default;
};

struct PurchaseRow {
    QString reference;
    QString supplier;
    qint64 date = 0;
    QString dateLabel;
    Money total;
    Money paid;
    Money due;
    QString status;

    bool operator==(const PurchaseRow& other) const = default;
};

struct SupplierRow {
    QString name;
    QString phone;
    QString email;
    QString city;
    Money totalPurchased;
    Money due;

    bool operator==(const SupplierRow& other) const = default;
};

// The shown rows of one report: its computed rows in the order the search and the sort leave them.
// Cheap to copy; it keeps what it shows alive, whatever the engine computes next.
template <typename Row> class ReportRows {
public:
    using RowOf = std::function<Row(qsizetype)>;

    ReportRows() = default;
    ReportRows(std::shared_ptr<const std::vector<qint32>> order, RowOf rowOf)
        : _order(std::move(order))
        , _rowOf(std::move(rowOf)) {}

    qsizetype size() const { return _order ? static_cast<qsizetype>(_order->size()) : 0; }
    bool isEmpty() const { return size() == 0; }
    // The same for two copies of the same shown rows; other when the rows shown changed.
    const void* identity() const { return _order.get(); }
    Row at(qsizetype index) const { return _rowOf((*_order)[static_cast<size_t>(index)]); }
    // Every shown row, copied out (for tests and small reports).
    QList<Row> toList() const {
        QList<Row> rows;
        rows.reserve(size());
        for (qsizetype i = 0; i < size(); ++i) {
            rows.append(at(i));
        }
        return rows;
    }

private:
    std::shared_ptr<const std::vector<qint32>> _order;
    RowOf _rowOf;
};
